#pragma once

#include <QWidget>

#include <functional>

namespace Kavrello {

// A zero-size widget that tells its owner which window hosts it: once on a later turn after it is
// made, and again whenever it moves to another parent. The window is null while it has none.
class WindowAccessor : public QWidget {
    Q_OBJECT

public:
    explicit WindowAccessor(std::function<void(QWidget*)> onResolve, QWidget* parent = nullptr);

    // Calls `onResolve` with the current window at once.
    void resolve();

protected:
    bool event(QEvent* event) override;

private:
    std::function<void(QWidget*)> onResolve_;
};

} // namespace Kavrello
