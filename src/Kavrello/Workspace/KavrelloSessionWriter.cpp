#include "Kavrello/Workspace/KavrelloSessionWriter.h"

#include "Platform/StateFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

namespace Kavrello {

Q_LOGGING_CATEGORY(sessionPersistenceLog, "tolva.session-persistence", QtWarningMsg)

KavrelloSessionWriter& KavrelloSessionWriter::shared()
{
    static KavrelloSessionWriter writer;
    return writer;
}

KavrelloSessionWriter::KavrelloSessionWriter()
{
    thread_ = new QThread();
    thread_->setObjectName(QStringLiteral("session-writer"));
    worker_ = new QObject();
    worker_->moveToThread(thread_);
    thread_->start();
    // The writer counts as made only once its thread runs its event loop, and this file's log
    // category is made before it too: what the thread's start sets up is then torn down after the
    // writer at exit. A thread still starting while static objects went hung the exit or
    // corrupted the heap.
    sessionPersistenceLog();
    waitUntilIdle();
}

KavrelloSessionWriter::~KavrelloSessionWriter()
{
    // Queued writes finish before the thread ends.
    thread_->quit();
    thread_->wait();
    delete worker_;
    delete thread_;
}

void KavrelloSessionWriter::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

void KavrelloSessionWriter::write(const QString& path, KavrelloSessionSnapshot snapshot, Generation generation, quint64 expected)
{
    post([this, path, snapshot = std::move(snapshot), generation = std::move(generation), expected] {
        if (generation->load() != expected)
            return;
        const QByteArray bytes = snapshot.encoded();
        // The window may have been closed while this was encoded: then nothing replaces its file.
        if (generation->load() != expected)
            return;
        if (const auto written = Platform::StateFile::write(path, bytes, QStringLiteral("the session")); !written) {
            qCWarning(sessionPersistenceLog, "Debounced save failed: %s", qPrintable(written.error().message()));
            return;
        }
        completedWrites_.fetch_add(1);
        qCInfo(sessionPersistenceLog, "Session snapshot written (areas=%lld)", qlonglong(snapshot.workspaceAreas.size()));
    });
}

void KavrelloSessionWriter::remove(const QStringList& paths)
{
    post([paths] {
        for (const QString& path : paths)
            QFile::remove(path);
    });
}

void KavrelloSessionWriter::waitUntilIdle()
{
    QMetaObject::invokeMethod(worker_, [] {}, Qt::BlockingQueuedConnection);
}

} // namespace Kavrello
