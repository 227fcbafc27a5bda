/*
 * Turns kernel pressure triggers, or periodic readings of available memory where those are
 * refused, into a level that rises at once and decays later. Both feeds can end in report, which
 * extends the hold times in holdUntil_; reevaluate drops expired holds, derives the level from
 * what is left and arms decay_ for the next expiry. setLevel is the one place where the level
 * changes and is announced. start picks the feed, and stop has to run before start can pick again.
 */
#include "Platform/MemoryPressureSource.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

namespace {

// Opens the pressure file and installs one trigger on it; -errno when the kernel refuses.
int openPressureTrigger(const QString& path, const QByteArray& trigger)
{
    // Closed on the failure paths; on success ownership passes to the caller, and the trigger
    // lasts only as long as this descriptor stays open.
    UniqueFd fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return -errno;
    // The kernel takes the last byte written as the terminator: the NUL must be sent along.
    if (::write(fd.get(), trigger.constData(), static_cast<size_t>(trigger.size()) + 1) < 0)
        return -errno;
    return fd.release();
}

// MemAvailable / MemTotal from /proc/meminfo's text; none when either is missing.
std::optional<double> availableFractionOf(const QByteArray& meminfo)
{
    std::optional<double> total;
    std::optional<double> available;
    for (const QByteArray& line : meminfo.split('\n')) {
        // A line such as "MemTotal:   16000000 kB" becomes three fields, of which the unit is
        // ignored: it cancels out in the ratio.
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const double kilobytes = fields[1].toDouble(&ok);
        if (!ok)
            continue;
        if (fields[0] == "MemTotal:")
            total = kilobytes;
        else if (fields[0] == "MemAvailable:")
            available = kilobytes;
    }
    if (!total || !available || *total <= 0)
        return std::nullopt;
    return *available / *total;
}

} // namespace

MemoryPressureSource::MemoryPressureSource(QObject* parent)
    : MemoryPressureSource(Options{}, parent)
{
}

MemoryPressureSource::MemoryPressureSource(Options options, QObject* parent)
    : QObject(parent)
    , options_(std::move(options))
    , decay_(new QTimer(this))
    , poller_(new QTimer(this))
{
    qRegisterMetaType<Platform::MemoryPressureLevel>();
    triggers_[0].level = MemoryPressureLevel::Warning;
    triggers_[1].level = MemoryPressureLevel::Critical;
    decay_->setSingleShot(true);
    connect(decay_, &QTimer::timeout, this, &MemoryPressureSource::reevaluate);
    connect(poller_, &QTimer::timeout, this, &MemoryPressureSource::poll);
}

MemoryPressureSource::~MemoryPressureSource()
{
    // Does not go through stop, so no levelChanged is emitted during destruction.
    releaseTriggers();
}

void MemoryPressureSource::start()
{
    if (mode_ != Mode::Stopped)
        return;
    if (installTriggers()) {
        mode_ = Mode::PressureStall;
        return;
    }
    mode_ = Mode::Polling;
    poller_->start(static_cast<int>(options_.pollInterval.count()));
    // A first reading at once, so the level does not wait a whole interval.
    poll();
}

void MemoryPressureSource::stop()
{
    releaseTriggers();
    poller_->stop();
    decay_->stop();
    holdUntil_[0].reset();
    holdUntil_[1].reset();
    mode_ = Mode::Stopped;
    setLevel(MemoryPressureLevel::Normal);
}

bool MemoryPressureSource::installTriggers()
{
    const std::pair<const char*, std::chrono::microseconds> kinds[2] = {
        {"some", options_.warningStall}, {"full", options_.criticalStall}};
    for (int i = 0; i < 2; ++i) {
        const QByteArray text = QByteArray(kinds[i].first) + ' ' + QByteArray::number(kinds[i].second.count()) + ' '
            + QByteArray::number(options_.window.count());
        const int fd = options_.openTrigger ? options_.openTrigger(text) : openPressureTrigger(options_.pressurePath, text);
        if (fd < 0) {
            // Both or none: when the second trigger is refused, the first is released too, so
            // polling does not run beside a live trigger.
            releaseTriggers();
            return false;
        }
        Trigger& trigger = triggers_[i];
        trigger.fd.reset(fd);
        // Pressure triggers signal POLLPRI, which Qt reports as an exception rather than as
        // readable.
        trigger.notifier = new QSocketNotifier(fd, QSocketNotifier::Exception, this);
        connect(trigger.notifier, &QSocketNotifier::activated, this, [this, &trigger] { triggered(trigger); });
    }
    return true;
}

void MemoryPressureSource::releaseTriggers()
{
    for (Trigger& trigger : triggers_) {
        // The notifier lets go of the descriptor before it is closed.
        delete trigger.notifier;
        trigger.notifier = nullptr;
        trigger.fd.reset();
    }
}

void MemoryPressureSource::triggered(Trigger& trigger)
{
    // The kernel signals a trigger at most once per window; resting the notifier as long also keeps
    // a descriptor that stays ready from spinning the loop.
    QSocketNotifier* notifier = trigger.notifier;
    notifier->setEnabled(false);
    // The notifier is the timer's context object, so deleting it in releaseTriggers also cancels
    // the pending re-enable.
    QTimer::singleShot(std::chrono::ceil<std::chrono::milliseconds>(options_.window), notifier,
        [notifier] { notifier->setEnabled(true); });
    // When the fraction cannot be read, the event counts as it stands.
    if (const std::optional<double> fraction = availableFraction(); fraction && *fraction >= options_.warningAvailableFraction)
        return;
    report(trigger.level);
}

std::optional<double> MemoryPressureSource::availableFraction() const
{
    QFile meminfo(options_.meminfoPath);
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    return availableFractionOf(meminfo.readAll());
}

void MemoryPressureSource::report(MemoryPressureLevel level)
{
    if (level == MemoryPressureLevel::Normal)
        return;
    // With a quiet period of 10 s, Critical at 0 s and Warning at 4 s leave the critical hold at
    // 10 s and the warning hold at 14 s: the level is Critical, then Warning, then Normal.
    const Clock::time_point until = Clock::now() + options_.quietPeriod;
    holdUntil_[0] = until;
    if (level == MemoryPressureLevel::Critical)
        holdUntil_[1] = until;
    emit pressureReported(level);
    reevaluate();
}

// With the default fractions, 0.12 clears both holds, 0.07 keeps only the warning and 0.03 raises
// both. A failed reading changes nothing, and the existing holds run out by themselves.
void MemoryPressureSource::poll()
{
    const std::optional<double> fraction = availableFraction();
    if (!fraction)
        return;
    if (*fraction >= options_.warningAvailableFraction) {
        holdUntil_[0].reset();
        holdUntil_[1].reset();
        reevaluate();
        return;
    }
    if (*fraction >= options_.criticalAvailableFraction) {
        holdUntil_[1].reset();
        report(MemoryPressureLevel::Warning);
        return;
    }
    report(MemoryPressureLevel::Critical);
}

void MemoryPressureSource::reevaluate()
{
    const Clock::time_point now = Clock::now();
    for (auto& hold : holdUntil_)
        if (hold && *hold <= now)
            hold.reset();
    // The signal may lead a handler to call stop or report, so the holds are looked at afresh
    // below.
    setLevel(holdUntil_[1] ? MemoryPressureLevel::Critical
            : holdUntil_[0] ? MemoryPressureLevel::Warning
                            : MemoryPressureLevel::Normal);
    // A critical report also holds the warning level, so the critical hold ends first.
    if (holdUntil_[0]) {
        const Clock::time_point next = holdUntil_[1] ? *holdUntil_[1] : *holdUntil_[0];
        // Rounded up so that the delay is not cut short of the hold's end.
        decay_->start(std::chrono::ceil<std::chrono::milliseconds>(next - now));
    } else {
        decay_->stop();
    }
}

void MemoryPressureSource::setLevel(MemoryPressureLevel level)
{
    if (level == level_)
        return;
    // Stored before the signal, so a handler that asks level() sees the new value.
    level_ = level;
    emit levelChanged(level);
}

} // namespace Platform
