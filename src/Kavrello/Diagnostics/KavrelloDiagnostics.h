#pragma once

#include "AppMessaging/EventStream.h"
#include "Kavrello/Diagnostics/KavrelloDiagEntry.h"
#include "Kavrello/Diagnostics/KavrelloDiagnosticsScheduler.h"
#include "Kavrello/Diagnostics/KavrelloDiagnosticsInterface.h"
#include "Kavrello/Events/KavrelloInternalEvent.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace Kavrello {

class KavrelloInternalEventBus;

// What the sampler reads of the process: CPU time (user and system), resident size, threads. A
// failed read gives zero.
struct KavrelloProcessReadings {
    double cpuSeconds = 0;
    quint64 residentBytes = 0;
    int threads = 0;

    // getrusage, /proc/self/statm and /proc/self/stat.
    static KavrelloProcessReadings current();
};

// The always-on diagnostics log: a ring of the newest 2000 events, each stamped with monotonic
// milliseconds, the wall clock and the recording thread's name, and written as one line to its
// "tolva.<category>" logging category (formatted only when that level is on; info and debug are
// off unless the logging rules turn them on). On top of it: a sampler of the process and of the
// render counters, a mirror of the newest window's internal event bus, and JSON-lines exports.
// Any thread may record, count renders or export; the sampler's start and stop and the mirror are
// the main thread's.
class KavrelloDiagnostics final : public KavrelloDiagnosticsInterface {
public:
    static constexpr int ringCapacity = 2000;
    static constexpr int sampleIntervalMs = 1000;
    static constexpr int renderFlushIntervalMs = 1000;
    static constexpr int autoExportIntervalMs = 30000;

    struct Options {
        int capacity = ringCapacity;
        // Seconds on CLOCK_MONOTONIC when empty.
        std::function<double()> monotonicSeconds;
        // The current time when empty.
        std::function<QDateTime()> wallclock;
        // The process's own figures when empty.
        std::function<KavrelloProcessReadings()> readProcess;
        // A worker thread of its own ("diagnostics") when null.
        std::shared_ptr<KavrelloDiagnosticsScheduler> scheduler;
        // `standardLogsDirectory()`, read at each export, when empty.
        QString logsDirectory;
    };

    KavrelloDiagnostics();
    explicit KavrelloDiagnostics(Options options);
    ~KavrelloDiagnostics() override;
    KavrelloDiagnostics(const KavrelloDiagnostics&) = delete;
    KavrelloDiagnostics& operator=(const KavrelloDiagnostics&) = delete;

    // The process's log, made on first use and kept until the process ends.
    static const std::shared_ptr<KavrelloDiagnostics>& shared();

    void record(const KavrelloDiagEvent& event) override;
    // The ring's entries, oldest first.
    QList<KavrelloDiagEntry> snapshot() const;
    void clear();

    // Runs the body as a timed span: debug lines under "tolva.spans" at its start and end, then
    // "scope <name> endedMs=<ms>" under "tolva.diagnostics"; the span ends, and its duration is
    // logged, also when the body throws, before the exception goes on.
    template <typename Body>
    decltype(auto) scope(const QString& name, Body&& body)
    {
        const Span span(*this, name);
        return std::forward<Body>(body)();
    }

    // "main" on the main thread, else the thread's own name, else "bg".
    static QString currentThreadName();

    // Starts the three loops (a process sample each second, the render counts each second, an
    // export to "diag-auto.jsonl" every 30 s) unless they run. Main thread.
    void startSampler();
    void stopSampler();
    bool isSamplerRunning() const { return samplerRunning_; }
    // One rebuild of a view from its state; one lock, nothing logged.
    void countRender(const QString& viewName);
    // Mirrors this bus into the log from now on, and the bus it followed no more. Main thread.
    void followInternalEvents(const std::shared_ptr<KavrelloInternalEventBus>& bus);

    // The ring as JSON lines (compact, keys sorted, a line feed after each), replacing the file
    // whole; the folder is made first. The error's description when a step fails.
    std::expected<void, QString> exportJSONL(const QString& path) const;
    // The lines of an export of these entries.
    static QByteArray jsonLines(const QList<KavrelloDiagEntry>& entries);
    // The logs folder / "diag-" local "yyyyMMdd-HHmmss" ".jsonl".
    QString defaultExportURL() const;
    QString logsDirectory() const;
    // "$XDG_STATE_HOME/tolva/logs", else "~/.local/state/tolva/logs".
    static QString standardLogsDirectory();

    QString exportFilePath() const override { return defaultExportURL(); }
    std::expected<void, QString> exportTo(const QString& path) override { return exportJSONL(path); }

    // The mirror's event for an internal event.
    static KavrelloDiagEvent mirror(const KavrelloInternalEvent& event);
    // The "view-render" line's text: "name=count" by count, largest first.
    static QString renderSamplesText(const QMap<QString, qint64>& samples);

private:
    class Span {
    public:
        Span(const KavrelloDiagnostics& log, const QString& name);
        ~Span();
        Span(const Span&) = delete;
        Span& operator=(const Span&) = delete;

    private:
        const KavrelloDiagnostics& log_;
        const QString& name_;
        quint64 id_ = 0;
        double startMs_ = 0;
    };

    struct Loops;

    double timestampMs() const;
    void takeSample();
    void flushRenderCounters();
    void sampleLoop();
    void flushLoop();
    void exportLoop();

    Options options_;
    double origin_ = 0;

    mutable std::mutex ringMutex_;
    std::vector<std::optional<KavrelloDiagEntry>> storage_;
    int head_ = 0;
    int count_ = 0;

    std::mutex renderMutex_;
    std::vector<std::pair<QString, qint64>> renderCounts_;

    std::shared_ptr<KavrelloDiagnosticsScheduler> scheduler_;
    bool samplerRunning_ = false;
    // The loops' own state, touched on the loops' thread only (and before they start).
    std::unique_ptr<Loops> loops_;
    double previousCpuSeconds_ = 0;
    double lastSampleSeconds_ = 0;

    std::unique_ptr<QObject> followerContext_;
    AppMessaging::EventStream<KavrelloInternalEvent> follower_;
    mutable std::atomic<quint64> nextSpanID_ { 1 };
};

} // namespace Kavrello
