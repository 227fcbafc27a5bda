/*
 * Keeps each pane's text in a file of its own, in a folder only the user can enter. The free
 * functions do their file work at once and return quietly on failure. `Writer` queues the same
 * save and remove on a single-threaded pool, so they take effect in the order given. `load` and
 * `prune` bypass that queue, so a caller that needs them to see pending work has to call `flush`
 * first.
 */
#include "Terminal/TerminalScrollbackSnapshots.h"

#include "Platform/StateFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThreadPool>

namespace Terminal::TerminalScrollbackSnapshots {

std::optional<QString> directoryPath()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    return data + QStringLiteral("/tolva/SessionSnapshots/Scrollback");
}

QString fileName(const TerminalDomain::TerminalPaneID& pane)
{
    QString name = pane.rawValue;
    // Without the replacement an id containing "/" would point into a subfolder; "a/b" becomes
    // "a_b.txt".
    name.replace(u'/', u'_');
    return name + QStringLiteral(".txt");
}

void save(const QString& text, const TerminalDomain::TerminalPaneID& pane)
{
    const auto directory = directoryPath();
    if (!directory || !QDir().mkpath(*directory))
        return;
    // `mkpath` creates with the default mode and leaves an existing folder's mode alone, so access
    // is narrowed on each save, before the text is written.
    QFile::setPermissions(*directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    Platform::AtomicFile::Options options;
    options.mode = 0600;
    Platform::StateFile::write(*directory + u'/' + fileName(pane), text.toUtf8(), QStringLiteral("a pane's scrollback"), options);
}

std::optional<QString> load(const TerminalDomain::TerminalPaneID& pane)
{
    const auto directory = directoryPath();
    if (!directory)
        return std::nullopt;
    QFile file(*directory + u'/' + fileName(pane));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

void remove(const TerminalDomain::TerminalPaneID& pane)
{
    if (const auto directory = directoryPath())
        QFile::remove(*directory + u'/' + fileName(pane));
}

void prune(const QSet<TerminalDomain::TerminalPaneID>& keeping)
{
    const auto directory = directoryPath();
    if (!directory)
        return;
    QDir folder(*directory);
    if (!folder.exists())
        return;
    // File names are compared, not ids, because a name cannot be turned back into its id:
    // "a_b.txt" may stand for "a/b" or "a_b". An empty `keeping` empties the folder.
    QSet<QString> kept;
    for (const TerminalDomain::TerminalPaneID& pane : keeping)
        kept.insert(fileName(pane));
    const QFileInfoList items = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (kept.contains(item.fileName()))
            continue;
        // `isDir` follows links, so without the second test a link to a folder would have its
        // target's contents deleted. The link itself is removed as a file.
        if (item.isDir() && !item.isSymLink())
            QDir(item.filePath()).removeRecursively();
        else
            QFile::remove(item.filePath());
    }
}

struct Writer::Queue {
    // One thread: its tasks run one after the other, in the order they were started.
    QThreadPool pool;
};

Writer& Writer::shared()
{
    // Built on first use and destroyed at normal process exit, where the destructor waits for
    // queued writes.
    static Writer writer;
    return writer;
}

Writer::Writer()
    : queue_(std::make_unique<Queue>())
{
    // The order of jobs rests on this limit; with a second thread a removal could finish before
    // the save queued ahead of it.
    queue_->pool.setMaxThreadCount(1);
    queue_->pool.setObjectName(QStringLiteral("tolva.scrollbackSnapshots"));
}

Writer::~Writer()
{
    flush();
}

void Writer::save(const QString& text, const TerminalDomain::TerminalPaneID& pane)
{
    // Text and pane are captured by value, since the job may run after the caller's references are
    // gone.
    queue_->pool.start([text, pane] {
        if (text.isEmpty())
            TerminalScrollbackSnapshots::remove(pane);
        else
            TerminalScrollbackSnapshots::save(text, pane);
    });
}

void Writer::remove(const TerminalDomain::TerminalPaneID& pane)
{
    queue_->pool.start([pane] { TerminalScrollbackSnapshots::remove(pane); });
}

void Writer::flush()
{
    queue_->pool.waitForDone();
}

} // namespace Terminal::TerminalScrollbackSnapshots
