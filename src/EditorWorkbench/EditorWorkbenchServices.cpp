/*
 * Loads a file's text for an editor, trying UTF-8 first and other encodings only as a fallback.
 * loadUtf8Text turns away missing and oversized files, then decodes; only a not-UTF-8 or binary
 * result goes on to legacyText, which tries wideText and then Windows-1252. Text found by a
 * fallback travels inside the error value, so a successful result is always UTF-8. The thread pool
 * for this file work is created on first use and shared by all callers.
 */
#include "EditorWorkbench/EditorWorkbenchServices.h"

#include "FileSystemInfrastructure/TextFileReader.h"
#include "FileSystemInfrastructure/Windows1252.h"

#include "Common/DrainedAtExit.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringDecoder>

#include <sys/stat.h>

namespace EditorWorkbench {

using FileSystemInfrastructure::TextFileReader;
namespace Windows1252 = FileSystemInfrastructure::Windows1252;

namespace {

// False for no detected encoding and for a UTF-8 mark, so only UTF-16 and UTF-32 count as wide.
bool isWideEncoding(std::optional<QStringConverter::Encoding> encoding)
{
    return encoding && *encoding != QStringConverter::Utf8;
}

} // namespace

EditorLoadResult EditorWorkbenchServices::loadUtf8Text(const QUrl& file)
{
    const QByteArray path = QFile::encodeName(file.toLocalFile());
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) {
        // ENOTDIR means a parent in the path is not a directory, so the file cannot exist there
        // and counts as missing too.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        return std::unexpected(EditorLoadError { missing, TextFileReader::message(missing ? TextFileReader::Error::notFound : TextFileReader::Error::unreadable) });
    }
    // Exactly 268,435,456 bytes still passes; one more is refused before anything is read.
    if (S_ISREG(info.st_mode) && qint64(info.st_size) > maximumFileBytes)
        return std::unexpected(EditorLoadError { false, QCoreApplication::translate("EditorWorkbench", "The file is larger than 256 MiB.") });
    auto decoded = TextFileReader::decode<EditorEngine::TextBuffer::Utf8Decoder>(path);
    // UTF-16 holds NUL bytes, so it first looks binary.
    if (!decoded && (decoded.error() == TextFileReader::Error::notUtf8 || decoded.error() == TextFileReader::Error::binary))
        return std::unexpected(legacyText(path, decoded.error() == TextFileReader::Error::binary));
    if (!decoded) {
        const TextFileReader::Error error = decoded.error();
        return std::unexpected(EditorLoadError { error == TextFileReader::Error::notFound, TextFileReader::message(error) });
    }
    decoded->takeByteOrderMark();
    return std::move(*decoded);
}

EditorLoadError EditorWorkbenchServices::legacyText(const QByteArray& path, bool looksBinary)
{
    const EditorLoadError binary { false, TextFileReader::message(TextFileReader::Error::binary), true };
    // A binary file is read whole only when its first bytes are a wide text's mark.
    if (looksBinary) {
        // Four bytes are needed to tell the marks apart: FF FE 00 00 is UTF-32LE, while FF FE
        // followed by other bytes is UTF-16LE.
        QFile file(QFile::decodeName(path));
        if (!file.open(QIODevice::ReadOnly) || !isWideEncoding(QStringConverter::encodingForData(file.read(4))))
            return binary;
    }
    // The limit is passed again because the file may have grown since loadUtf8Text checked its
    // size.
    const auto bytes = TextFileReader::readAll(path, maximumFileBytes);
    if (!bytes)
        return EditorLoadError { bytes.error() == TextFileReader::Error::notFound, TextFileReader::message(bytes.error()) };
    if (auto wide = wideText(*bytes))
        return std::move(*wide);
    if (looksBinary || !Windows1252::looksLikeText(*bytes))
        return binary;
    return EditorLoadError { false, QCoreApplication::translate("EditorWorkbench", "The file is not UTF-8 text; it is shown as Windows-1252."), false,
        EditorEngine::TextBuffer(Windows1252::decode(*bytes)) };
}

std::optional<EditorLoadError> EditorWorkbenchServices::wideText(QByteArrayView bytes)
{
    // Only a byte-order mark says so: without one, UTF-16 cannot be told from binary bytes.
    const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!isWideEncoding(encoding))
        return std::nullopt;
    const bool utf32 = *encoding == QStringConverter::Utf32 || *encoding == QStringConverter::Utf32LE || *encoding == QStringConverter::Utf32BE;
    QStringDecoder decoder(*encoding);
    QString text = decoder.decode(bytes);
    // Malformed wide text gives no result, so legacyText goes on to its binary and Windows-1252
    // checks.
    if (decoder.hasError())
        return std::nullopt;
    const QString name = utf32 ? QStringLiteral("UTF-32") : QStringLiteral("UTF-16");
    return EditorLoadError { false,
        QCoreApplication::translate("EditorWorkbench", "The file is %1 text, which Tolva shows but does not edit.").arg(name), false,
        EditorEngine::TextBuffer(std::move(text)) };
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
