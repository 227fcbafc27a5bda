#pragma once

#include "Platform/InotifyEvent.h"
#include "Platform/InotifyReader.h"

#include <QList>
#include <QObject>

#include <memory>

class QSocketNotifier;

namespace Platform {

// An `InotifyReader` read by the event loop of the thread this object lives on (the main thread,
// or a QThread running its own loop). Each time the descriptor is readable, every queued event is
// read and emitted at once, in kernel order, overflow events included (`InotifyEvent::isOverflow`).
// Watches are added and removed through `reader()`.
class InotifyNotifier : public QObject {
    Q_OBJECT
public:
    // Fails when the kernel refuses a new instance (see `InotifyReader::create`).
    static std::expected<std::unique_ptr<InotifyNotifier>, SystemError> create(QObject* parent = nullptr);
    ~InotifyNotifier() override;

    InotifyReader& reader() { return *reader_; }

Q_SIGNALS:
    void eventsRead(const QList<Platform::InotifyEvent>& events);

private:
    InotifyNotifier(std::unique_ptr<InotifyReader> reader, QObject* parent);
    void readReady();

    std::unique_ptr<InotifyReader> reader_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Platform
