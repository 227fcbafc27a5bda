#include "EditorWorkbench/EditorWorkbenchServices.h"

#include "FileSystemInfrastructure/TextFileReader.h"

#include "Common/DrainedAtExit.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>

namespace EditorWorkbench {

using FileSystemInfrastructure::TextFileReader;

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
    if (!decoded)
        return std::unexpected(EditorLoadError { decoded.error() == TextFileReader::Error::notFound, TextFileReader::message(decoded.error()) });
    return std::move(*decoded);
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
