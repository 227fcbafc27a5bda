/*
 * Gives the diagnostics tests control over time, process readings and log output. FakeClockLog
 * builds a log whose clocks and readings are plain fields and whose sampler runs on
 * FakeScheduler's hand-driven timers. CapturedLog redirects Qt's logging for as long as it lives,
 * so only one may exist at a time.
 */
#pragma once

#include "../../FakeTimerSource.h"
#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QStringList>

#include <memory>

namespace Kavrello::DiagnosticsTesting {

// The sampler's loops on the test's clock, run inline.
class FakeScheduler final : public KavrelloDiagnosticsScheduler {
public:
    // The body has finished when run() returns, so tests need no waiting or locking.
    void run(const std::function<void()>& body) override { body(); }
    AppMessaging::KavrelloTimerSource& timers() override { return timers_; }
    void advance(qint64 milliseconds) { timers_.advance(milliseconds); }

private:
    Testing::FakeTimerSource timers_;
};

// A log on a clock the test sets, read on the test's thread.
struct FakeClockLog {
    explicit FakeClockLog(KavrelloDiagnostics::Options options = {})
    {
        // These functions read the fields at each call, so a test can change them midway. They
        // hold this object's address, so it must not be moved.
        options.monotonicSeconds = [this] { return seconds; };
        options.wallclock = [this] { return wall; };
        options.readProcess = [this] { return readings; };
        options.scheduler = scheduler;
        log = std::make_unique<KavrelloDiagnostics>(std::move(options));
    }

    double seconds = 0;
    QDateTime wall = QDateTime(QDate(2026, 12, 12), QTime(9, 13, 20, 456), Qt::UTC);
    KavrelloProcessReadings readings;
    std::shared_ptr<FakeScheduler> scheduler = std::make_shared<FakeScheduler>();
    // Declared last and so destroyed first, while the fields its callbacks read still exist.
    std::unique_ptr<KavrelloDiagnostics> log;
};

// Every "tolva.*" line while it lives, as "category level message".
class CapturedLog {
public:
    CapturedLog()
    {
        // Set before the handler is installed, because the handler has no captures and finds its
        // target only through this pointer. The destructor removes the handler first for the same
        // reason.
        current() = this;
        QLoggingCategory::setFilterRules(QStringLiteral("tolva.*=true"));
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            const char* level = type == QtDebugMsg ? "debug" : type == QtInfoMsg ? "info" : "other";
            if (QByteArray(context.category).startsWith("tolva."))
                current()->lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(context.category), QString::fromLatin1(level), message);
        });
    }
    ~CapturedLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
        current() = nullptr;
    }

    QStringList lines;

private:
    static CapturedLog*& current()
    {
        static CapturedLog* log = nullptr;
        return log;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace Kavrello::DiagnosticsTesting
