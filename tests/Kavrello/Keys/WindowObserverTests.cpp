// The two zero-size helpers that follow their window.
#include "Kavrello/Keys/WindowAccessor.h"
#include "Kavrello/Keys/WindowCloseObserver.h"
#include "../../EventLoopTestSupport.h"

#include <QCloseEvent>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::drainPostedEvents;

TEST(WindowAccessor, ReportsItsWindowLaterAndWhenMoved)
{
    // Declared before the widgets, because second ends up as the accessor's parent and deletes it,
    // and the callback writes here by reference.
    std::vector<QWidget*> resolved;
    QWidget first;
    QWidget second;
    auto* accessor = new WindowAccessor([&](QWidget* window) { resolved.push_back(window); });
    EXPECT_TRUE(resolved.empty());
    drainPostedEvents();
    // The first report waits for the event loop and gives nullptr, as there is no parent yet. The
    // later moves report at once, without draining.
    EXPECT_EQ(resolved, std::vector<QWidget*> { nullptr });
    accessor->setParent(&first);
    accessor->setParent(&second);
    EXPECT_EQ(resolved, (std::vector<QWidget*> { nullptr, &first, &second }));
    accessor->resolve();
    EXPECT_EQ(resolved.back(), &second);
}

// A window that refuses to close until allowed.
struct Closable : QWidget {
    // Read at each close event, so one window can first refuse to close and then agree.
    bool allow = true;
    void closeEvent(QCloseEvent* event) override { event->setAccepted(allow); }
};

TEST(WindowCloseObserver, RunsTheLatestClosureOnceWhenItsWindowCloses)
{
    Closable first;
    Closable second;
    first.show();
    second.show();
    int early = 0;
    int latest = 0;
    auto* observer = new WindowCloseObserver([&] { ++early; }, &first);
    drainPostedEvents();
    EXPECT_EQ(observer->observedWindow(), &first);
    // Replaces the closure given to the constructor, which is why early has to stay 0 to the end.
    observer->setOnClose([&] { ++latest; });
    drainPostedEvents();
    EXPECT_EQ(observer->observedWindow(), &first);

    first.allow = false;
    first.close();
    drainPostedEvents();
    // A close request that the window turns down must not use up or run the closure.
    EXPECT_EQ(latest, 0);
    first.allow = true;
    first.hide();
    first.show();
    EXPECT_EQ(latest, 0) << "hiding is not closing";
    first.close();
    EXPECT_EQ(latest, 1);
    EXPECT_EQ(early, 0);

    // Moved to another window: the first is no longer watched.
    first.show();
    // The closure outlives the first window's close: it runs again for second, which takes latest
    // from 1 to 2.
    observer->setParent(&second);
    drainPostedEvents();
    EXPECT_EQ(observer->observedWindow(), &second);
    first.close();
    EXPECT_EQ(latest, 1);
    second.close();
    EXPECT_EQ(latest, 2);
}

} // namespace
} // namespace Kavrello
