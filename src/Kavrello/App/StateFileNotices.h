#pragma once

#include "Platform/StateFileReports.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace Kavrello {

// Says in the window what happened to the application's own files: a write that failed (a full
// disk) and a file that could not be read and was kept aside at the start. Notices raised close
// together, or while the last one is still on screen, are said together in one toast; those
// raised before any window is up wait for the first. Main thread.
class StateFileNotices final : public QObject {
    Q_OBJECT
public:
    using Notice = Platform::StateFileReports::Notice;
    struct Text {
        QString title;
        QString detail;
        bool operator==(const Text&) const = default;
    };
    // What the toast says of the notices; paths inside `home` are written "~/…".
    static Text textOf(const QList<Notice>& notices, const QString& home);

    explicit StateFileNotices(QObject* parent = nullptr);

    // Takes the notices that wait and shows them, when a window is there to show them in.
    void show();

private:
    // Taken, and waiting for a window.
    QList<Notice> pending_;
    // What the toast on screen says.
    QList<Notice> shown_;
    QPointer<QWidget> panel_;
};

} // namespace Kavrello
