#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

class QWidget;

namespace Marrowick {

// A key is answered before other terminals draw their output. From a key pressed in a widget
// until that widget (or a child of it) next paints, for at most `longestHoldMs`, a terminal view
// that neither holds nor sits in that widget puts its display update and its own GL frames off;
// they follow once that paint is done. On a software GL driver a flooding pane's frame takes most
// of a frame interval: one drawn between a key and its echo added all of it to the key's wait.
class KeyEchoPriority final : public QObject {
    Q_OBJECT
public:
    // Long enough for a program's echo to come back through its terminal on a loaded machine;
    // short enough that a key with no echo holds a flood of output back only briefly.
    static constexpr int longestHoldMs = 16;

    // The application's one instance, watching its events from the first call on.
    static KeyEchoPriority& shared();

    // When a key's echo is awaited in a widget other than `view`'s: `resume` runs on the event
    // loop once the echo has painted (or the hold ended) and true is returned. Otherwise false,
    // and nothing is kept.
    bool hold(QWidget& view, std::function<void()> resume);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyEchoPriority();
    void keyPressed(QWidget& target);
    void painted(QWidget& widget);
    void release();

    struct Held {
        QPointer<QWidget> view;
        std::function<void()> resume;
    };

    QPointer<QWidget> keyTarget_;
    // The key event last seen, only to tell it going on to a parent; never read through.
    const QEvent* lastKey_ = nullptr;
    std::vector<Held> held_;
    QTimer longest_;
};

} // namespace Marrowick
