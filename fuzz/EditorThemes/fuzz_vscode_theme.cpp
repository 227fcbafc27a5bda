#include "EditorEngine/Themes/VSCodeThemeParser.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto parsed = EditorEngine::VSCodeThemeParser::parse(bytes);
    if (parsed)
        (void)parsed->theme()->themeSignature();
    // Text the decoder would refuse still goes through the cleaning pass.
    (void)EditorEngine::VSCodeThemeParser::stripJSONComments(QString::fromUtf8(bytes));
    return 0;
}
