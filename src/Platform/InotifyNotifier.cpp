/*
 * Joins an inotify reader to a Qt event loop: a socket notifier watches the reader's descriptor,
 * and each activation reads a batch of events that goes out as one signal.
 */
#include "Platform/InotifyNotifier.h"

#include <QSocketNotifier>

namespace Platform {

std::expected<std::unique_ptr<InotifyNotifier>, SystemError> InotifyNotifier::create(QObject* parent)
{
    auto reader = InotifyReader::create();
    if (!reader)
        return std::unexpected(reader.error());
    return std::unique_ptr<InotifyNotifier>(new InotifyNotifier(std::move(*reader), parent));
}

InotifyNotifier::InotifyNotifier(std::unique_ptr<InotifyReader> reader, QObject* parent)
    : QObject(parent)
    , reader_(std::move(reader))
{
    qRegisterMetaType<Platform::InotifyEvent>();
    notifier_ = new QSocketNotifier(reader_->descriptor(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &InotifyNotifier::readReady);
}

// As a child, the notifier would otherwise be deleted by the QObject base, whose destructor runs
// after reader_ is gone.
InotifyNotifier::~InotifyNotifier()
{
    // The notifier must let go of the descriptor before the reader closes it.
    delete notifier_;
}

void InotifyNotifier::readReady()
{
    std::vector<InotifyEvent> events = reader_->readEvents();
    // An activation that decodes nothing emits nothing.
    if (events.empty())
        return;
    emit eventsRead(QList<InotifyEvent>(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end())));
}

} // namespace Platform
