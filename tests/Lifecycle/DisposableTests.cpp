/*
 * Checks that release steps run once and in the right order, whether their owner is disposed by
 * hand or goes out of scope. Most tests let steps append letters to a string, so the final text
 * shows which steps ran and in what sequence. Further tests cover Qt timers, connections, event
 * filters and property notifiers, a registry that does not keep its objects alive, and the report
 * on entries still live, which is read back through a message handler.
 */
#include "Lifecycle/AnyDisposable.h"
#include "Lifecycle/DisposableObject.h"
#include "Lifecycle/DisposableStore.h"
#include "Lifecycle/DisposableTracker.h"
#include "Lifecycle/MutableDisposable.h"
#include "Lifecycle/NoopDisposable.h"
#include "Lifecycle/WeakRegistry.h"

#include <QLoggingCategory>
#include <QProperty>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Lifecycle {
namespace {

// The string is captured by reference and has to outlive the step, so tests declare it before the
// owner that may run the step on destruction. The name is copied.
std::shared_ptr<Disposable> step(std::string& log, const std::string& name)
{
    return std::make_shared<AnyDisposable>(QString(), [&log, name] { log += name; });
}

TEST(DisposableStore, DisposesOnceLastAddedFirst)
{
    std::string log;
    DisposableStore store(QStringLiteral("test"));
    store.add(step(log, "A"));
    store.add(step(log, "B"));
    store.add(QStringLiteral("C"), [&] { log += "C"; });
    EXPECT_FALSE(store.isDisposed());
    store.dispose();
    store.dispose();
    EXPECT_EQ(log, "CBA");
    EXPECT_TRUE(store.isDisposed());

    // Added afterwards: disposed before `add` returns.
    store.add(step(log, "D"));
    EXPECT_EQ(log, "CBAD");
}

TEST(DisposableStore, AReleaseStepMayCallBackIntoTheStore)
{
    std::string log;
    DisposableStore store;
    // The store already counts as disposed while its steps run. A step added now is therefore
    // disposed at once, giving the single `L`, and the nested `dispose` neither loops nor runs
    // anything twice.
    store.add(QStringLiteral("late"), [&] {
        EXPECT_TRUE(store.isDisposed());
        store.add(step(log, "L"));
        store.dispose();
    });
    store.dispose();
    EXPECT_EQ(log, "L");
}

TEST(DisposableStore, ReleasingAnUndisposedStoreRunsItsSteps)
{
    std::string log;
    {
        DisposableStore store;
        store.add(step(log, "A"));
        store.add(step(log, "B"));
    }
    EXPECT_EQ(log, "BA");
}

// An application event filter that counts what it sees.
struct EventCounter : QObject {
    int events = 0;
    bool eventFilter(QObject*, QEvent*) override
    {
        ++events;
        // False lets the event go on to its receiver; the counter just watches.
        return false;
    }
};

TEST(DisposableStore, PlatformFormsAreUndoneOnDisposal)
{
    DisposableStore store;
    QTimer timer;
    // The interval of 100 seconds keeps the timer from firing during the test, which looks at its
    // active state alone.
    timer.start(100000);
    store.add(&timer);

    QObject sender;
    int emitted = 0;
    store.observe(&sender, &QObject::objectNameChanged, &sender, [&] { ++emitted; });

    EventCounter monitor;
    // The test installs the filter itself; the store is told of it in order to remove it later.
    QCoreApplication::instance()->installEventFilter(&monitor);
    store.addEventMonitor(&monitor);

    QProperty<int> property(1);
    int changes = 0;
    // The notifier stays registered as long as the returned object lives, so the store has to hold
    // on to it.
    store.addCancellable(property.addNotifier([&] { ++changes; }));

    QEvent event(QEvent::User);
    sender.setObjectName(QStringLiteral("one"));
    property = 2;
    QCoreApplication::sendEvent(&sender, &event);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(changes, 1);
    // An application filter sees events for other objects too, so the test asks for more than none
    // instead of an exact number.
    EXPECT_GT(monitor.events, 0);

    // The timer, sender and monitor are declared after the store and would be destroyed before it,
    // so they are released here while they still exist.
    store.dispose();
    EXPECT_FALSE(timer.isActive());
    sender.setObjectName(QStringLiteral("two"));
    // The new name and the new number differ from the old ones because Qt reports a change just
    // when the value changes; repeating them would prove nothing.
    property = 3;
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(changes, 1);
    const int seen = monitor.events;
    QCoreApplication::sendEvent(&sender, &event);
    EXPECT_EQ(monitor.events, seen);
}

TEST(AnyDisposable, RunsItsStepAtMostOnce)
{
    std::string log;
    {
        AnyDisposable released(QString(), [&] { log += "R"; });
    }
    EXPECT_EQ(log, "R");
    {
        AnyDisposable disposed(QString(), [&] { log += "D"; });
        disposed.dispose();
        disposed.dispose();
    }
    EXPECT_EQ(log, "RD");
    NoopDisposable::shared()->dispose();
}

TEST(MutableDisposable, ReplacingDisposesThePreviousValue)
{
    std::string log;
    // The test keeps its own references to `a` and `b`, so the letters come from the holder
    // disposing them and not from their destruction.
    auto a = step(log, "a");
    auto b = step(log, "b");
    MutableDisposable holder;
    holder.setValue(a);
    // Setting the value already held leaves it alone; treating it as a replacement would dispose
    // the object that is meant to stay.
    holder.setValue(a);
    EXPECT_EQ(log, "");
    holder.replace(b);
    EXPECT_EQ(log, "a");
    EXPECT_EQ(holder.value(), b);
    holder.clear();
    EXPECT_EQ(log, "ab");
    EXPECT_EQ(holder.value(), nullptr);

    holder.setValue(step(log, "c"));
    holder.dispose();
    EXPECT_EQ(log, "abc");
    // A disposed holder does not keep a new value: it is disposed on arrival, and the holder stays
    // empty.
    holder.setValue(step(log, "d"));
    EXPECT_EQ(log, "abcd");
    EXPECT_EQ(holder.value(), nullptr);
}

TEST(MutableDisposable, ReleasingAHolderDisposesItsValue)
{
    std::string log;
    {
        MutableDisposable holder;
        holder.setValue(step(log, "v"));
    }
    EXPECT_EQ(log, "v");
}

TEST(DisposableObject, DisposesItsStoreWhenReleased)
{
    std::string log;
    {
        DisposableObject owner(QStringLiteral("owner"));
        owner.add(step(log, "1"));
        owner.add(QStringLiteral("2"), [&] { log += "2"; });
    }
    EXPECT_EQ(log, "21");
}

TEST(WeakRegistry, ReleasedObjectsDropOut)
{
    WeakRegistry<int> registry;
    auto one = std::make_shared<int>(1);
    auto two = std::make_shared<int>(2);
    registry.registerObject(one);
    registry.registerObject(two);
    // Registering an object twice makes two entries. Dropping `two` leaves both entries of `one`,
    // so the sum is 1 + 1 = 2, and a single unregister call removes the pair.
    registry.registerObject(one);
    EXPECT_EQ(registry.count(), 3u);
    two.reset();
    EXPECT_EQ(registry.count(), 2u);
    int sum = 0;
    registry.forEach([&](int& value) { sum += value; });
    EXPECT_EQ(sum, 2);
    registry.unregisterObject(one);
    EXPECT_EQ(registry.count(), 0u);
}

// Collects the "tolva.Lifecycle" lines written while it lives, info lines included (off unless the
// logging rules ask for them).
class LifecycleLog {
public:
    LifecycleLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("tolva.Lifecycle.info=true"));
        // The handler is global to the process, so the previous one is kept and put back by the
        // destructor.
        previous_ = qInstallMessageHandler(&LifecycleLog::handle);
    }
    ~LifecycleLog()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    // Static because a Qt message handler is a plain function without a pointer to an object. The
    // lines outlive the instance, so a test clears them before it counts.
    static inline std::vector<std::pair<QtMsgType, QString>> lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        // Messages of other categories are dropped while this is installed; they are not passed on
        // to the previous handler.
        if (QLatin1String(context.category) == QLatin1String("tolva.Lifecycle"))
            lines.emplace_back(type, message);
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(DisposableTracker, ReportsLiveEntriesOrNone)
{
    LifecycleLog log;
    LifecycleLog::lines.clear();
    DisposableTracker tracker;
    int first = 0;
    int second = 0;
    // Tracking is off until `enable`, so this entry is lost and the report below counts 0.
    tracker.track(&first, QStringLiteral("ignored"), QStringLiteral("before enable"));
    tracker.report();
    ASSERT_EQ(LifecycleLog::lines.size(), 1u);
    EXPECT_EQ(LifecycleLog::lines[0].second, QStringLiteral("Disposable report: 0 live (all tracked disposables released) \u2705"));

    tracker.enable();
    EXPECT_TRUE(tracker.isEnabled());
    tracker.track(&first, QStringLiteral("window"), QStringLiteral("RootContext.cpp:12"));
    tracker.track(&second, QStringLiteral("monitor"), QStringLiteral("Hub.cpp:40"));
    tracker.markDisposed(&second);
    // Clears what was written so far, so the two lines counted next are the heading and the one
    // entry left after `second` was marked disposed.
    LifecycleLog::lines.clear();
    tracker.report();
    ASSERT_EQ(LifecycleLog::lines.size(), 2u);
    EXPECT_EQ(LifecycleLog::lines[0], std::make_pair(QtCriticalMsg, QStringLiteral("Disposable report: 1 live disposable(s) still retained:")));
    EXPECT_EQ(LifecycleLog::lines[1].second, QStringLiteral("  \u2022 window \u2014 RootContext.cpp:12"));
}

} // namespace
} // namespace Lifecycle
