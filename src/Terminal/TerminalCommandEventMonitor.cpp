#include "Terminal/TerminalCommandEventMonitor.h"

#include "Platform/InotifyNotifier.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMultiHash>
#include <QStringDecoder>

namespace Terminal {

namespace {

// One inotify instance serves every monitor of the process (instances are a scarce per-user
// resource); events go to the monitors of their watch.
class EventFileWatches : public QObject {
public:
    // The running application's instance, made on first use. Its notifier belongs to that
    // application's event loop, so it ends with the application and a later one gets its own.
    static EventFileWatches* shared()
    {
        QPointer<EventFileWatches>& watches = current();
        if (!watches) {
            auto* created = new EventFileWatches();
            if (!created->notifier_) {
                delete created;
                return nullptr;
            }
            created->setParent(QCoreApplication::instance());
            watches = created;
        }
        return watches;
    }

    int add(const QString& path, TerminalCommandEventMonitor* monitor)
    {
        auto watch = notifier_->reader().addWatch(path, IN_MODIFY | IN_MASK_ADD);
        if (!watch)
            return -1;
        monitors_.insert(*watch, monitor);
        return *watch;
    }

    void remove(int watch, TerminalCommandEventMonitor* monitor)
    {
        monitors_.remove(watch, monitor);
        if (!monitors_.contains(watch))
            notifier_->reader().removeWatch(watch);
    }

private:
    static QPointer<EventFileWatches>& current()
    {
        static QPointer<EventFileWatches> watches;
        return watches;
    }

    EventFileWatches()
    {
        auto created = Platform::InotifyNotifier::create(this);
        if (!created)
            return;
        notifier_ = created->release();
        connect(notifier_, &Platform::InotifyNotifier::eventsRead, this, [this](const QList<Platform::InotifyEvent>& events) {
            for (const Platform::InotifyEvent& event : events)
                deliver(event);
        });
    }

    void deliver(const Platform::InotifyEvent& event)
    {
        if (event.isOverflow()) {
            // Events were lost: every monitor looks for itself.
            for (TerminalCommandEventMonitor* monitor : monitors_.values())
                readIfStillWatched(event.watch, monitor, true);
            return;
        }
        if (event.isWatchRemoved()) {
            monitors_.remove(event.watch);
            return;
        }
        if ((event.mask & IN_MODIFY) == 0)
            return;
        for (TerminalCommandEventMonitor* monitor : monitors_.values(event.watch))
            readIfStillWatched(event.watch, monitor, false);
    }

    // A report may end other monitors (a pane closed by its command): read only those still here.
    void readIfStillWatched(int watch, TerminalCommandEventMonitor* monitor, bool anyWatch)
    {
        const bool present = anyWatch ? std::ranges::find(monitors_, monitor) != monitors_.end() : monitors_.contains(watch, monitor);
        if (present)
            monitor->readNewEvents();
    }

    Platform::InotifyNotifier* notifier_ = nullptr;
    QMultiHash<int, TerminalCommandEventMonitor*> monitors_;
};

// An optional sign and at least one digit, within 64 bits.
std::optional<std::int64_t> decimalInteger(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    QStringView digits = text;
    if (digits.front() == u'+' || digits.front() == u'-')
        digits = digits.mid(1);
    if (digits.isEmpty() || !std::ranges::all_of(digits, [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qlonglong value = (text.front() == u'+' ? text.mid(1) : text).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

TerminalCommandEventMonitor::TerminalCommandEventMonitor(QString path, int watch, std::uint64_t offset)
    : path_(std::move(path))
    , watch_(watch)
    , offset_(offset)
{
}

std::unique_ptr<TerminalCommandEventMonitor> TerminalCommandEventMonitor::create(const QString& path)
{
    EventFileWatches* watches = EventFileWatches::shared();
    const QFileInfo info(path);
    if (watches == nullptr || !info.isFile())
        return nullptr;
    std::unique_ptr<TerminalCommandEventMonitor> monitor(new TerminalCommandEventMonitor(path, -1, std::uint64_t(info.size())));
    monitor->watch_ = watches->add(path, monitor.get());
    if (monitor->watch_ < 0)
        return nullptr;
    monitor->watches_ = watches;
    return monitor;
}

TerminalCommandEventMonitor::~TerminalCommandEventMonitor()
{
    cancel();
}

void TerminalCommandEventMonitor::cancel()
{
    if (watch_ < 0)
        return;
    // Watches that ended with their application took this watch with them.
    if (auto* watches = static_cast<EventFileWatches*>(watches_.data()))
        watches->remove(watch_, this);
    watch_ = -1;
}

void TerminalCommandEventMonitor::readNewEvents()
{
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (!file.seek(qint64(offset_))) {
        offset_ = std::uint64_t(std::max<qint64>(0, file.size()));
        return;
    }
    // Each chunk's complete lines go out at once; the start of a line whose break is still to
    // come is carried to the next chunk, and whatever is left at the end of the file counts as a
    // complete line.
    QByteArray carried;
    bool dropping = false; // within a line that outgrew the bound, until its break
    while (!isCancelled()) {
        QByteArray chunk = file.read(readChunkBytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError)
                offset_ = std::uint64_t(std::max<qint64>(0, file.size()));
            break;
        }
        offset_ += std::uint64_t(chunk.size());
        if (dropping) {
            const qsizetype firstBreak = chunk.indexOf('\n');
            if (firstBreak < 0)
                continue;
            chunk.remove(0, firstBreak + 1);
            dropping = false;
        }
        carried += chunk;
        if (const qsizetype lastBreak = carried.lastIndexOf('\n'); lastBreak >= 0) {
            dispatch(carried.left(lastBreak + 1));
            carried.remove(0, lastBreak + 1);
        }
        if (carried.size() > maximumLineBytes) {
            carried.clear();
            dropping = true;
        }
    }
    if (!carried.isEmpty() && !isCancelled())
        dispatch(carried);
}

void TerminalCommandEventMonitor::dispatch(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    // Invalid UTF-8 drops the whole chunk (its bytes stay read).
    if (decoder.hasError())
        return;
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts)) {
        if (isCancelled())
            return;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const auto parsed = parseLine(line);
        if (!parsed)
            continue;
        if (const auto* started = std::get_if<Started>(&*parsed)) {
            if (onStarted)
                onStarted(started->command);
        } else if (const auto* finished = std::get_if<Finished>(&*parsed); finished && onEvent) {
            onEvent(finished->durationSeconds, finished->status, finished->command);
        }
    }
}

std::optional<TerminalCommandEventMonitor::Line> TerminalCommandEventMonitor::parseLine(QStringView line)
{
    if (line.startsWith(u"S;"))
        return Started { line.mid(2).toString() };
    const QStringView body = line.startsWith(u"F;") ? line.mid(2) : line;
    const qsizetype first = body.indexOf(u';');
    if (first < 0)
        return std::nullopt;
    const auto duration = decimalInteger(body.left(first));
    if (!duration)
        return std::nullopt;
    const QStringView rest = body.mid(first + 1);
    if (const qsizetype second = rest.indexOf(u';'); second >= 0) {
        if (const auto status = decimalInteger(rest.left(second)))
            return Finished { *duration, *status, rest.mid(second + 1).toString() };
    }
    return Finished { *duration, std::nullopt, rest.toString() };
}

} // namespace Terminal
