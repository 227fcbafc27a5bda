#include "EditorWorkbench/EditorWorkbenchServices.h"

#include "FileSystemInfrastructure/TextFileReader.h"
#include "FileSystemInfrastructure/Windows1252.h"

#include "Common/DrainedAtExit.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace EditorWorkbench {

using FileSystemInfrastructure::TextFileReader;
namespace Windows1252 = FileSystemInfrastructure::Windows1252;

EditorLoadResult EditorWorkbenchServices::loadUtf8Text(const QUrl& file)
{
    const QByteArray path = QFile::encodeName(file.toLocalFile());
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return std::unexpected(EditorLoadError { missing, TextFileReader::message(missing ? TextFileReader::Error::notFound : TextFileReader::Error::unreadable) });
    }
    if (S_ISREG(info.st_mode) && qint64(info.st_size) > maximumFileBytes)
        return std::unexpected(EditorLoadError { false, QCoreApplication::translate("EditorWorkbench", "The file is larger than 256 MiB.") });
    auto decoded = TextFileReader::decode<EditorEngine::TextBuffer::Utf8Decoder>(path);
    if (!decoded && decoded.error() == TextFileReader::Error::notUtf8)
        return std::unexpected(legacyText(path));
    if (!decoded) {
        const TextFileReader::Error error = decoded.error();
        return std::unexpected(EditorLoadError { error == TextFileReader::Error::notFound, TextFileReader::message(error), error == TextFileReader::Error::binary });
    }
    decoded->takeByteOrderMark();
    return std::move(*decoded);
}

EditorLoadError EditorWorkbenchServices::legacyText(const QByteArray& path)
{
    const auto bytes = TextFileReader::readAll(path, maximumFileBytes);
    if (!bytes)
        return EditorLoadError { bytes.error() == TextFileReader::Error::notFound, TextFileReader::message(bytes.error()) };
    if (!Windows1252::looksLikeText(*bytes))
        return EditorLoadError { false, TextFileReader::message(TextFileReader::Error::binary), true };
    return EditorLoadError { false, QCoreApplication::translate("EditorWorkbench", "The file is not UTF-8 text; it is shown as Windows-1252."), false,
        EditorEngine::TextBuffer(Windows1252::decode(*bytes)) };
}

QThreadPool* EditorWorkbenchServices::filePool()
{
    static QThreadPool* const pool = [] {
        QThreadPool* made = Common::makeDrainedPool(QStringLiteral("tolva.editorWorkbench.files"), 4);
        // Kept between saves: a save minutes after the last one starts no thread on the main thread.
        made->setExpiryTimeout(-1);
        return made;
    }();
    return pool;
}

} // namespace EditorWorkbench
