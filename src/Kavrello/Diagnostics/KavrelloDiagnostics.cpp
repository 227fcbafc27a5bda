/*
 * Keeps the latest diagnostic events in a fixed-size ring and writes them out as JSON lines. Any
 * thread may call record, which stamps the event, swaps it into the ring under a mutex and then
 * prints a log line if its category is on. Three timer loops on a scheduler feed and save the
 * ring: one samples the process, one turns render counts into an event, one exports to a file.
 * Events from the internal bus are translated by mirror and recorded the same way. Exports work on
 * a snapshot, so recorders do not wait for formatting or disk.
 */
#include "Kavrello/Diagnostics/KavrelloDiagnostics.h"

#include "Platform/AtomicFile.h"

#include "AppMessaging/KavrelloTimerSource.h"
#include "DomainCoding/JsonWriter.h"
#include "Kavrello/Events/KavrelloInternalEventBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace Kavrello {

// Info and debug lines are there for the asking (QT_LOGGING_RULES="tolva.*.info=true"), as a
// system log keeps them out of sight; nothing reaches standard error by default.
Q_LOGGING_CATEGORY(logWorkspaceSwitch, "tolva.workspace-switch", QtWarningMsg)
Q_LOGGING_CATEGORY(logFocusReconcile, "tolva.focus-reconcile", QtWarningMsg)
Q_LOGGING_CATEGORY(logTerminalRegistry, "tolva.terminal-registry", QtWarningMsg)
Q_LOGGING_CATEGORY(logPtyThroughput, "tolva.pty-throughput", QtWarningMsg)
Q_LOGGING_CATEGORY(logViewRender, "tolva.view-render", QtWarningMsg)
Q_LOGGING_CATEGORY(logProcessSample, "tolva.process-sample", QtWarningMsg)
Q_LOGGING_CATEGORY(logDiagnostics, "tolva.diagnostics", QtWarningMsg)
Q_LOGGING_CATEGORY(logSpans, "tolva.spans", QtWarningMsg)

namespace {

using E = KavrelloDiagEvent;

// Seconds from an arbitrary start, so only differences mean anything; changes to the system clock
// do not make it jump.
double monotonicNow()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The first eight hex digits, which is the id's first group: "6f9619ff-8b86-…" becomes "6F9619FF".
QString shortID(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().left(8);
}

QString shortID(const std::optional<QUuid>& id)
{
    return id ? shortID(*id) : QStringLiteral("nil");
}

// The first eight user-perceived characters.
QString shortPane(const TerminalDomain::TerminalPaneID& pane)
{
    const QString& raw = pane.rawValue;
    // Counted in UTF-16 units: eight units cannot hold more than eight characters, so the boundary
    // search is skipped.
    if (raw.size() <= 8)
        return raw;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, raw);
    // Steps over whole grapheme clusters, so the cut never splits a surrogate pair or a combining
    // mark from its letter. Running out of text early means there are fewer than eight, and all of
    // it is kept. "terminal-42" becomes "terminal".
    for (int clusters = 0; clusters < 8; ++clusters) {
        if (finder.toNextBoundary() < 0)
            return raw;
    }
    return raw.left(finder.position());
}

// Fixed notation with six decimals, never an exponent: 12.5 becomes "12.500000".
QString real(double value)
{
    return QString::number(value, 'f', 6);
}

// The line of an event: its category and level first, the text only once the level is on.
template <typename Text>
void info(const QLoggingCategory& category, const Text& text)
{
    // The text argument is a callable, so with the category off neither ids are shortened nor
    // strings built.
    if (category.isInfoEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).info().noquote() << text();
}

template <typename Text>
void debug(const QLoggingCategory& category, const Text& text)
{
    if (category.isDebugEnabled())
        QMessageLogger(nullptr, 0, nullptr, category.categoryName()).debug().noquote() << text();
}

// Visitor that prints one line per event, with one overload for each alternative of the variant.
// The lines are for people reading along: ids are shortened and absent ones read "nil", unlike in
// the export.
struct LogLine {
    void operator()(const E::WorkspaceSwitchBegan& e) const
    {
        // Passing all arguments to one arg call replaces the markers in a single pass, so a "%1"
        // inside the source text is left as it is.
        info(logWorkspaceSwitch(), [&] { return QStringLiteral("switchBegan from=%1 to=%2 src=%3").arg(shortID(e.from), shortID(e.to), e.source); });
    }
    void operator()(const E::WorkspaceSwitchEnded& e) const
    {
        info(logWorkspaceSwitch(), [&] {
            return QStringLiteral("switchEnded to=%1 durMs=%2 reconciles=%3").arg(shortID(e.to), real(e.durationMs), QString::number(e.reconcileCount));
        });
    }
    void operator()(const E::WorkspaceAreaCreated& e) const
    {
        info(logWorkspaceSwitch(), [&] { return QStringLiteral("areaCreated id=%1 root=%2").arg(shortID(e.id), e.rootURL); });
    }
    void operator()(const E::WorkspaceAreaClosed& e) const
    {
        info(logWorkspaceSwitch(), [&] { return QStringLiteral("areaClosed id=%1 reason=%2").arg(shortID(e.id), e.reason); });
    }
    void operator()(const E::ReconcileBegan& e) const
    {
        info(logFocusReconcile(), [&] { return QStringLiteral("reconcileBegan ws=%1 callsite=%2").arg(shortID(e.workspaceID), e.callsite); });
    }
    void operator()(const E::ReconcileEnded& e) const
    {
        info(logFocusReconcile(), [&] {
            return QStringLiteral("reconcileEnded ws=%1 durMs=%2 pane=%3")
                .arg(shortID(e.workspaceID), real(e.durationMs), e.resolvedTarget.value_or(QStringLiteral("nil")));
        });
    }
    void operator()(const E::FocusRequest& e) const
    {
        info(logFocusReconcile(), [&] {
            return QStringLiteral("focusRequest target=%1 reason=%2 granted=%3")
                .arg(e.target, e.reason, e.granted ? QStringLiteral("true") : QStringLiteral("false"));
        });
    }
    void operator()(const E::FocusApplyAfterLayoutChange& e) const
    {
        info(logFocusReconcile(), [&] { return QStringLiteral("applyAfterLayout ws=%1 durMs=%2").arg(shortID(e.workspaceID), real(e.durationMs)); });
    }
    void operator()(const E::PtyRegister& e) const
    {
        info(logTerminalRegistry(), [&] {
            return QStringLiteral("ptyRegister pane=%1 ws=%2 live=%3").arg(shortPane(e.paneID), shortID(e.workspaceID), QString::number(e.totalLive));
        });
    }
    void operator()(const E::PtyRelease& e) const
    {
        info(logTerminalRegistry(), [&] {
            return QStringLiteral("ptyRelease pane=%1 reason=%2 live=%3").arg(shortPane(e.paneID), e.reason, QString::number(e.liveCount));
        });
    }
    void operator()(const E::PtyContainerCacheHit& e) const
    {
        // At debug level, unlike a cache miss, so turning on info shows misses without the hits.
        debug(logTerminalRegistry(), [&] { return QStringLiteral("cacheHit pane=%1").arg(shortPane(e.paneID)); });
    }
    void operator()(const E::PtyContainerCacheMiss& e) const
    {
        info(logTerminalRegistry(), [&] { return QStringLiteral("cacheMiss pane=%1 cached=%2").arg(shortPane(e.paneID), QString::number(e.totalCached)); });
    }
    void operator()(const E::PtyOutputChunk& e) const
    {
        debug(logPtyThroughput(), [&] {
            return QStringLiteral("output pane=%1 bytes=%2 queued=%3").arg(shortPane(e.paneID), QString::number(e.bytes), QString::number(e.queuedBytes));
        });
    }
    void operator()(const E::PtyFlushScheduled& e) const
    {
        debug(logPtyThroughput(), [&] { return QStringLiteral("flushScheduled pane=%1 aheadMs=%2").arg(shortPane(e.paneID), real(e.scheduledMsAhead)); });
    }
    void operator()(const E::PtyFlushExecuted& e) const
    {
        info(logPtyThroughput(), [&] {
            return QStringLiteral("flushExecuted pane=%1 bytes=%2 durMs=%3").arg(shortPane(e.paneID), QString::number(e.bytesFlushed), real(e.durationMs));
        });
    }
    void operator()(const E::RenderTick& e) const
    {
        info(logViewRender(), [&] { return QStringLiteral("tick ") + KavrelloDiagnostics::renderSamplesText(e.samples); });
    }
    void operator()(const E::ProcessSample& e) const
    {
        // The second percent sign is literal. With 12.5 percent and 52428800 resident bytes the
        // line starts "sample cpu=12.500000% rssMB=50.000000".
        info(logProcessSample(), [&] {
            return QStringLiteral("sample cpu=%1% rssMB=%2 threads=%3")
                .arg(real(e.cpuPercent), real(double(e.residentBytes) / 1048576.0), QString::number(e.totalLiveTasks));
        });
    }
    void operator()(const E::Note& e) const
    {
        debug(logDiagnostics(), [&] { return QStringLiteral("note ") + e.text; });
    }
};

// What Linux names a thread nobody named: the process's own name.
QByteArray processName()
{
    // Read once, on first use, and shared by all threads; a later rename of the process is not
    // noticed.
    static const QByteArray name = [] {
        QByteArray comm;
        if (const int fd = open("/proc/self/comm", O_RDONLY | O_CLOEXEC); fd >= 0) {
            char buffer[64];
            const ssize_t length = read(fd, buffer, sizeof buffer);
            // The kernel ends the name with a line feed, which has to go before names can be
            // compared.
            if (length > 0)
                comm = QByteArray(buffer, int(length)).trimmed();
            close(fd);
        }
        return comm;
    }();
    return name;
}

// "main" for the main thread, a thread's own name if it was given one, otherwise "bg".
QString computeThreadName()
{
    // On Linux the main thread's id equals the process id.
    if (gettid() == getpid())
        return QStringLiteral("main");
    // The kernel writes at most 16 bytes including the terminator; the buffer is one larger and
    // zeroed.
    char buffer[17] = {};
    // A new thread inherits its creator's name, so a name equal to the process's is taken to mean
    // that nobody set one.
    if (prctl(PR_GET_NAME, buffer) == 0 && buffer[0] != '\0' && processName() != buffer)
        return QString::fromUtf8(buffer);
    return QStringLiteral("bg");
}

// Reads a small /proc file whole; empty when it cannot.
QByteArray readProcFile(const char* path)
{
    QByteArray contents;
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return contents;
    char buffer[1024];
    // Reads until end of file, since one read need not return everything. A read interrupted by a
    // signal is repeated; any other error ends the loop.
    for (;;) {
        const ssize_t length = read(fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        contents.append(buffer, int(length));
    }
    close(fd);
    return contents;
}

} // namespace

// Collects processor time, resident memory and thread count from three separate sources. If one
// cannot be read, its field keeps its initial value and the others are still filled.
KavrelloProcessReadings KavrelloProcessReadings::current()
{
    KavrelloProcessReadings readings;
    if (rusage usage {}; getrusage(RUSAGE_SELF, &usage) == 0) {
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        // User and system time together, summed over all threads and counted since the process
        // started. takeSample turns the growth between two readings into a percentage.
        readings.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    }
    // statm: size resident shared text lib data dt, in pages.
    const QList<QByteArray> statm = readProcFile("/proc/self/statm").split(' ');
    // The second number is resident pages: 12800 pages of 4096 bytes make 52428800 bytes.
    if (statm.size() > 1)
        readings.residentBytes = statm[1].toULongLong() * quint64(sysconf(_SC_PAGESIZE));
    // stat: the name in parentheses may hold anything, so the fields count from its last ')';
    // num_threads is the 20th field, the 18th after the name.
    const QByteArray stat = readProcFile("/proc/self/stat");
    if (const qsizetype close = stat.lastIndexOf(')'); close >= 0) {
        // Skipping the parenthesis and the space after it makes index 0 the third field, so index
        // 17 is the twentieth.
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 17)
            readings.threads = fields[17].toInt();
    }
    return readings;
}

// The timers of the three loops, made and destroyed together on the scheduler. Each loop starts
// its own timer again after doing its work.
struct KavrelloDiagnostics::Loops {
    std::unique_ptr<AppMessaging::KavrelloTimer> sampler;
    std::unique_ptr<AppMessaging::KavrelloTimer> flusher;
    std::unique_ptr<AppMessaging::KavrelloTimer> exporter;
};

KavrelloDiagnostics::KavrelloDiagnostics()
    : KavrelloDiagnostics(Options {})
{
}

// Fills every option the caller left empty, so the other methods can call the clocks and the
// process reader without testing them. The ring gets at least one slot, even for a capacity of
// zero or less, because record takes the write position modulo its size.
KavrelloDiagnostics::KavrelloDiagnostics(Options options)
    : options_(std::move(options))
    , storage_(std::size_t(std::max(1, options_.capacity)))
{
    if (!options_.monotonicSeconds)
        options_.monotonicSeconds = monotonicNow;
    if (!options_.wallclock)
        options_.wallclock = [] { return QDateTime::currentDateTimeUtc(); };
    if (!options_.readProcess)
        options_.readProcess = KavrelloProcessReadings::current;
    scheduler_ = options_.scheduler ? options_.scheduler : KavrelloDiagnosticsScheduler::workerThread(QStringLiteral("diagnostics"));
    // Has to follow the clock default above: timestamps are differences from this reading and need
    // the same clock.
    origin_ = options_.monotonicSeconds();
}

KavrelloDiagnostics::~KavrelloDiagnostics()
{
    stopSampler();
    // The subscription's callback captures this, so it is cancelled before the members go.
    follower_.cancel();
}

const std::shared_ptr<KavrelloDiagnostics>& KavrelloDiagnostics::shared()
{
    // Never destroyed: any thread may still record while the process ends.
    static const std::shared_ptr<KavrelloDiagnostics> log(new KavrelloDiagnostics, [](KavrelloDiagnostics*) { });
    return log;
}

// Milliseconds since construction: an origin of 100.0 s and a reading of 100.25 s give 250.
double KavrelloDiagnostics::timestampMs() const
{
    return (options_.monotonicSeconds() - origin_) * 1000.0;
}

// Worked out once per thread and then cached, so recording costs no system calls for the name;
// renaming a thread after its first event has no effect here.
QString KavrelloDiagnostics::currentThreadName()
{
    // A thread is named as it starts, before it records anything.
    thread_local const QString name = computeThreadName();
    return name;
}

// Because the time is taken before the lock, two threads recording at once may land in the ring
// slightly out of time order.
void KavrelloDiagnostics::record(const KavrelloDiagEvent& event)
{
    // Stamped before the lock; the slot's old entry is freed after it.
    std::optional<KavrelloDiagEntry> entry(std::in_place, KavrelloDiagEntry { timestampMs(), options_.wallclock(), currentThreadName(), event });
    {
        std::lock_guard lock(ringMutex_);
        storage_[std::size_t(head_)].swap(entry);
        // head_ is the next slot to write and, once the ring is full, also the oldest entry. With
        // three slots, four records leave head_ at 1 and count_ at 3, the first event having been
        // overwritten.
        head_ = (head_ + 1) % int(storage_.size());
        if (count_ < int(storage_.size()))
            ++count_;
    }
    // Printed after the lock is released, so a slow message handler does not hold up other
    // recorders, and one that records an event itself does not deadlock.
    std::visit(LogLine {}, event.value);
}

// Copies the entries out, oldest first, under the lock; the caller's list is then independent of
// later records.
QList<KavrelloDiagEntry> KavrelloDiagnostics::snapshot() const
{
    QList<KavrelloDiagEntry> entries;
    std::lock_guard lock(ringMutex_);
    if (count_ == 0)
        return entries;
    entries.reserve(count_);
    const int capacity = int(storage_.size());
    // Until the ring has filled, the oldest entry is in slot 0. Afterwards it is at head_: with
    // three slots and head_ at 1 the order is 1, 2, 0.
    const int first = count_ == capacity ? head_ : 0;
    for (int i = 0; i < count_; ++i) {
        if (const auto& slot = storage_[std::size_t((first + i) % capacity)])
            entries.append(*slot);
    }
    return entries;
}

void KavrelloDiagnostics::clear()
{
    // Allocated before the lock and declared ahead of it, so the old entries, swapped into this
    // vector, are destroyed only after the mutex is free. The time origin stays: later events
    // continue the same time scale.
    std::vector<std::optional<KavrelloDiagEntry>> fresh(storage_.size());
    std::lock_guard lock(ringMutex_);
    storage_.swap(fresh);
    head_ = 0;
    count_ = 0;
}

// Measures a scope from construction to destruction and reports it to the logging categories only;
// nothing goes into the ring. It keeps a reference, so the log must outlive the span.
KavrelloDiagnostics::Span::Span(const KavrelloDiagnostics& log, const QString& name)
    : log_(log)
    , name_(name)
{
    if (logSpans().isDebugEnabled()) {
        // An id is drawn only when the begin line is printed; the destructor uses it to decide on
        // the matching end line.
        id_ = log_.nextSpanID_.fetch_add(1);
        qCDebug(logSpans).noquote() << QStringLiteral("begin kavrello.scope id=%1 scope=%2").arg(id_).arg(name_);
    }
    // Read last, so that printing the begin line does not count towards the duration; the
    // destructor reads its clock first for the same reason.
    startMs_ = log_.timestampMs();
}

KavrelloDiagnostics::Span::~Span()
{
    const double endMs = log_.timestampMs();
    if (id_ != 0)
        qCDebug(logSpans).noquote() << QStringLiteral("end kavrello.scope id=%1").arg(id_);
    // Sent to the general diagnostics category, so durations can be seen without switching on the
    // begin and end lines.
    debug(logDiagnostics(), [&] { return QStringLiteral("scope %1 endedMs=%2").arg(name_, real(endMs - startMs_)); });
}

// Sets the baselines and starts the three loops on the scheduler; a second call while running does
// nothing.
void KavrelloDiagnostics::startSampler()
{
    if (samplerRunning_)
        return;
    samplerRunning_ = true;
    // Both baselines must be in place before the loops start, because takeSample subtracts them
    // from its own readings.
    previousCpuSeconds_ = options_.readProcess().cpuSeconds;
    lastSampleSeconds_ = options_.monotonicSeconds();
    // Only the process-wide log needs this hook, since it is never destroyed and so its destructor
    // cannot stop the sampler. The static makes sure the hook is registered once, even if the
    // sampler is stopped and started again.
    if (this == shared().get() && QCoreApplication::instance() != nullptr) {
        // The worker thread ends before the application's objects do.
        static const bool once = [] {
            qAddPostRoutine([] {
                // Stopping hands work to the scheduler, so it has to come before the shutdown.
                shared()->stopSampler();
                shared()->scheduler_->shutDown();
            });
            return true;
        }();
        Q_UNUSED(once);
    }
    scheduler_->run([this] {
        AppMessaging::KavrelloTimerSource& timers = scheduler_->timers();
        // Must exist before the loops are entered, since each one reaches its timer through
        // loops_.
        loops_ = std::make_unique<Loops>(Loops { timers.makeTimer(), timers.makeTimer(), timers.makeTimer() });
        // Samples at once, whereas the flush and the export first wait out a full interval.
        sampleLoop();
        loops_->flusher->start(renderFlushIntervalMs, [this] { flushLoop(); });
        loops_->exporter->start(autoExportIntervalMs, [this] { exportLoop(); });
    });
}

// Ends the loops but keeps the ring, and recording goes on. Render counts not yet flushed stay
// where they are until the next flush.
void KavrelloDiagnostics::stopSampler()
{
    if (!samplerRunning_)
        return;
    samplerRunning_ = false;
    // The timers are released through the scheduler, where they were also made and where their
    // callbacks use loops_.
    scheduler_->run([this] { loops_.reset(); });
}

void KavrelloDiagnostics::sampleLoop()
{
    takeSample();
    // Started again only after the sample is taken, so samples never overlap; the real period is
    // the interval plus the time the work took. The other two loops follow the same pattern.
    loops_->sampler->start(sampleIntervalMs, [this] { sampleLoop(); });
}

void KavrelloDiagnostics::flushLoop()
{
    flushRenderCounters();
    loops_->flusher->start(renderFlushIntervalMs, [this] { flushLoop(); });
}

// Writes to the same file name at each turn, so automatic exports do not pile up in the folder.
void KavrelloDiagnostics::exportLoop()
{
    // A failed export is tried again at the next turn.
    (void)exportJSONL(logsDirectory() + QStringLiteral("/diag-auto.jsonl"));
    loops_->exporter->start(autoExportIntervalMs, [this] { exportLoop(); });
}

void KavrelloDiagnostics::takeSample()
{
    const KavrelloProcessReadings readings = options_.readProcess();
    const double now = options_.monotonicSeconds();
    const double interval = now - lastSampleSeconds_;
    lastSampleSeconds_ = now;
    // Processor seconds used per second elapsed: 0.5 s over a 2 s interval is 25 percent. Several
    // busy threads can push it past 100. If the clock has not advanced, the result is 0 instead of
    // a division by zero.
    const double cpuPercent = interval > 0 ? (readings.cpuSeconds - previousCpuSeconds_) / interval * 100.0 : 0.0;
    previousCpuSeconds_ = readings.cpuSeconds;
    record(E::ProcessSample { cpuPercent, readings.residentBytes, readings.threads });
}

// Adds one to the view's count for the current period. It has a mutex of its own, so counting
// renders does not compete with threads that are recording events.
void KavrelloDiagnostics::countRender(const QString& viewName)
{
    std::lock_guard lock(renderMutex_);
    // A linear search, so the cost grows with the number of different view names, not with the
    // number of renders.
    for (auto& [name, count] : renderCounts_) {
        if (name == viewName) {
            ++count;
            return;
        }
    }
    renderCounts_.emplace_back(viewName, 1);
}

// Turns the counts since the last flush into one event and starts again from nothing.
void KavrelloDiagnostics::flushRenderCounters()
{
    std::vector<std::pair<QString, qint64>> counts;
    {
        std::lock_guard lock(renderMutex_);
        // Taking the whole vector in one swap means that no render is lost or counted twice: one
        // that arrives later belongs to the next tick. The lock is released before record takes
        // the ring's mutex, so the two are never held together.
        counts.swap(renderCounts_);
    }
    // A period without renders leaves no event, so a gap between ticks stands for zero.
    if (counts.empty())
        return;
    E::RenderTick tick;
    for (const auto& [name, count] : counts)
        tick.samples.insert(name, count);
    record(tick);
}

QString KavrelloDiagnostics::renderSamplesText(const QMap<QString, qint64>& samples)
{
    std::vector<std::pair<QString, qint64>> pairs(samples.keyValueBegin(), samples.keyValueEnd());
    // Highest count first. The map supplies names in ascending order and the stable sort keeps it
    // for ties: A=2, B=5, C=2 becomes "B=5 A=2 C=2".
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QStringList parts;
    for (const auto& [name, count] : pairs)
        parts << name + u'=' + QString::number(count);
    return parts.join(u' ');
}

// Translates an event of the internal bus into one the log can hold. Creation and closing of a
// workspace have typed counterparts; the rest become notes that start with "bus.", carrying
// shortened ids in their text.
KavrelloDiagEvent KavrelloDiagnostics::mirror(const KavrelloInternalEvent& event)
{
    using I = KavrelloInternalEvent;
    const auto paneForm = [](const TerminalDomain::TerminalPaneID& pane) {
        return QStringLiteral("TerminalPaneID(rawValue: \"%1\")").arg(pane.rawValue);
    };
    const auto note = [](const QString& text) { return E::Note { QStringLiteral("bus.") + text }; };
    // The lambda states its return type because the branches build different structs, while
    // std::visit needs the same type from every alternative.
    return std::visit(
        [&](const auto& e) -> KavrelloDiagEvent {
            using T = std::decay_t<decltype(e)>;
            // Decided at compile time for each kind. The last else catches whatever is not named
            // before it, so a new internal event needs a branch of its own to get its own text.
            if constexpr (std::is_same_v<T, I::WorkspaceCreated>)
                return E::WorkspaceAreaCreated { e.id, QString() };
            else if constexpr (std::is_same_v<T, I::WorkspaceActivated>)
                return note(QStringLiteral("workspaceActivated id=%1 prev=%2").arg(shortID(e.id), shortID(e.previousID)));
            else if constexpr (std::is_same_v<T, I::WorkspaceClosed>)
                return E::WorkspaceAreaClosed { e.id, QStringLiteral("remaining=%1").arg(e.remainingIDs.size()) };
            else if constexpr (std::is_same_v<T, I::WorkspaceTerminalLayoutChanged>)
                return note(QStringLiteral("workspaceTerminalLayoutChanged id=%1").arg(shortID(e.id)));
            else if constexpr (std::is_same_v<T, I::WorkspaceEditorVisibilityChanged>)
                return note(QStringLiteral("workspaceEditorVisibilityChanged id=%1 visible=%2")
                        .arg(shortID(e.id), e.visible ? QStringLiteral("true") : QStringLiteral("false")));
            else if constexpr (std::is_same_v<T, I::WorkspaceRootsChanged>)
                return note(QStringLiteral("workspaceRootsChanged id=%1 roots=%2").arg(shortID(e.id)).arg(e.roots.size()));
            else if constexpr (std::is_same_v<T, I::TerminalPaneClosed>)
                return note(QStringLiteral("terminalPaneClosed pane=%1 area=%2").arg(paneForm(e.paneID), shortID(e.areaID)));
            else if constexpr (std::is_same_v<T, I::TerminalPaneFocusRequested>)
                return note(QStringLiteral("terminalPaneFocusRequested pane=") + paneForm(e.paneID));
            else if constexpr (std::is_same_v<T, I::SessionRestoreCompleted>)
                return note(QStringLiteral("sessionRestoreCompleted active=") + shortID(e.activeWorkspaceID));
            else if constexpr (std::is_same_v<T, I::SessionPersistenceTickleRequested>)
                return note(QStringLiteral("sessionPersistenceTickleRequested"));
            else
                return note(QStringLiteral("focusTargetChanged"));
        },
        event.value);
}

// Records everything published on the given bus from now on, in place of any bus followed before.
void KavrelloDiagnostics::followInternalEvents(const std::shared_ptr<KavrelloInternalEventBus>& bus)
{
    // Ends the old subscription first, so following the same bus again does not record its events
    // twice.
    follower_.cancel();
    auto context = std::make_unique<QObject>();
    AppMessaging::EventStream<KavrelloInternalEvent> stream = bus->subscribe();
    stream.consume(context.get(), [this](const KavrelloInternalEvent& event) { record(mirror(event)); });
    follower_ = std::move(stream);
    // Replaced last: the previous context object is destroyed only after the stream that used it
    // has been cancelled and overwritten.
    followerContext_ = std::move(context);
}

// Writes the current ring to the path, creating its folder if needed, and returns the error text
// on failure. The ring is left as it is, so successive exports overlap.
std::expected<void, QString> KavrelloDiagnostics::exportJSONL(const QString& path) const
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        return std::unexpected(QStringLiteral("cannot create the folder %1").arg(folder));
    // The ring's lock is held only for this copy; formatting and writing happen without it.
    const QList<KavrelloDiagEntry> entries = snapshot();
    const QByteArray buffer = jsonLines(entries);
    if (const auto written = Platform::AtomicFile::write(path, buffer); !written)
        return std::unexpected(written.error().message());
    if (logDiagnostics().isInfoEnabled())
        qCInfo(logDiagnostics).noquote() << QStringLiteral("exportJSONL wrote %1 entries to %2").arg(entries.size()).arg(info.absoluteFilePath());
    return {};
}

QByteArray KavrelloDiagnostics::jsonLines(const QList<KavrelloDiagEntry>& entries)
{
    // Written straight into one text, keys in ascending order ("tMs" before "thr"): building a
    // QJsonObject per line cost most of an export. One "wall" text a second is formatted.
    qint64 wallSecond = std::numeric_limits<qint64>::min();
    QString wall;
    DomainCoding::JsonWriter writer(DomainCoding::JsonWriter::Style::compact);
    // A rough guess of 256 bytes per line to save reallocations; longer lines are still fine.
    writer.reserve(entries.size() * 256);
    for (const KavrelloDiagEntry& entry : entries) {
        // The text has whole seconds, so entries within the same second share it. The initial
        // minimum value matches no real time, which makes the first entry format its own.
        if (const qint64 second = entry.wallclock.toSecsSinceEpoch(); second != wallSecond) {
            wallSecond = second;
            wall = KavrelloDiagEntry::wallText(entry.wallclock);
        }
        writer.beginObject();
        writer.key(QLatin1StringView("data"));
        // The kind is known only once the data has been written; that fits the key order, since
        // "data" sorts before "kind".
        const char* kind = entry.event.writeExportData(writer);
        writer.key(QLatin1StringView("kind"));
        writer.string(QLatin1StringView(kind));
        writer.key(QLatin1StringView("tMs"));
        writer.number(entry.timestampMs);
        writer.key(QLatin1StringView("thr"));
        writer.string(entry.threadName);
        writer.key(QLatin1StringView("wall"));
        writer.string(wall);
        writer.endObject();
        // Every line ends with a line feed, the last one included; an empty list gives empty
        // output.
        writer.lineFeed();
    }
    QByteArray lines = writer.take();
    // DEL escaped as jq writes it, so `jq -c -S` reproduces every line; in UTF-8 the byte is never
    // part of another character, and outside strings JSON has none.
    if (lines.contains('\x7f'))
        lines.replace('\x7f', "\\u007f");
    return lines;
}

// Named after the local time to the second, so two calls within one second give the same path. It
// only builds the path and creates nothing.
QString KavrelloDiagnostics::defaultExportURL() const
{
    return logsDirectory() + QStringLiteral("/diag-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))
        + QStringLiteral(".jsonl");
}

QString KavrelloDiagnostics::logsDirectory() const
{
    return options_.logsDirectory.isEmpty() ? standardLogsDirectory() : options_.logsDirectory;
}

QString KavrelloDiagnostics::standardLogsDirectory()
{
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset or relative variable falls back to ".local/state" in the home folder. With
    // "/data/state" set, the logs go to "/data/state/tolva/logs".
    const QString base = QDir::isAbsolutePath(state) ? state : QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/tolva/logs");
}

} // namespace Kavrello
