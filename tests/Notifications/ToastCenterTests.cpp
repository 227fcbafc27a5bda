// The engine's test header first: its headers use names that Qt's object headers define as macros.
#include "../Marrowick/Core/TerminalFixture.h"

#include "Notifications/KavrelloConfirmationToast.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCenter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using Notifications::KavrelloConfirmationToast;
using Notifications::KavrelloInfoToast;
using Notifications::KavrelloToastCenter;

namespace {

// Drives the toast center against a real window and a clock that moves only when a test advances
// it, so six-second lifetimes are checked without waiting. The fixture gives the center its
// window, the active flag and a publishing callback. Each test then raises toasts, advances the
// clock or sends clicks and keys, and reads back panels, geometry, `log` and `published`. Info
// toasts and confirmations have separate panels but share one visible count and one column at the
// bottom right.
struct Toasts : ::testing::Test {
    QWidget window;
    Marrowick::Testing::ManualScheduler scheduler;
    // Holds a pointer to the scheduler, which must therefore be declared earlier: members are
    // destroyed in reverse order, so the scheduler and the window outlive the center.
    KavrelloToastCenter center { &scheduler };
    QStringList log;
    // One entry per published state: the last toast, or "-" when there is none, and the number of
    // toasts on screen.
    std::vector<std::pair<QString, int>> published;
    // Read through the lambda set in SetUp, so a change counts the next time the center asks.
    // Changing it does not tell the center anything; a test that returns to the foreground also
    // calls applicationBecameActive().
    bool active = true;

    void SetUp() override
    {
        window.setGeometry(100, 100, 800, 600);
        window.show();
        center.windowProvider = [this] { return &window; };
        center.isApplicationActive = [this] { return active; };
        center.publishToastState = [this](const std::optional<QString>& last, int count) {
            published.emplace_back(last.value_or("-"), count);
        };
    }

    // Looks the toast up afresh on each call, since a replacement or an answer changes which one
    // exists. Null when no confirmation panel is up.
    KavrelloConfirmationToast* confirmation() const
    {
        return center.confirmationPanel() ? center.confirmationPanel()->findChild<KavrelloConfirmationToast*>() : nullptr;
    }
    KavrelloInfoToast* info() const
    {
        return center.notifyPanel() ? center.notifyPanel()->findChild<KavrelloInfoToast*>() : nullptr;
    }
    // Sends the key straight to the toast, so the test does not depend on which window has the
    // focus. A confirmation must be up for each key, so only the last key of a sequence may answer
    // it.
    void press(int key)
    {
        QTest::keyClick(confirmation(), Qt::Key(key));
    }
};

TEST_F(Toasts, AnInfoToastSitsBottomRightAndGoesAfterSixSeconds)
{
    center.notify("Command finished", "make in pane 1", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), [this] { log << "tap"; });
    ASSERT_TRUE(center.notifyPanel());
    const QRect frame = window.frameGeometry();
    const QRect panel = center.notifyPanel()->geometry();
    // right() and bottom() name the last pixel inside a rectangle, on both sides of the
    // comparison, so the difference is the plain 18 pixel margin. If the window had no frame, its
    // right edge would be 899 and the panel's 881.
    EXPECT_EQ(panel.right(), frame.right() - 18);
    EXPECT_EQ(panel.bottom(), frame.bottom() - 18);
    EXPECT_LE(panel.width(), 340);
    EXPECT_EQ(center.lastToast(), QStringLiteral("commandFinished:Command finished"));
    EXPECT_EQ(published.back(), (std::pair<QString, int> { "commandFinished:Command finished", 1 }));

    // A second notice 4 s later replaces the first and lives its own 6 s.
    scheduler.advance(4);
    center.notify("Agent finished", "", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), {});
    // The clock now reads 9.9 s. The first toast was due at 6 s, so a panel still here shows that
    // its timer did not take the replacement down.
    scheduler.advance(5.9);
    EXPECT_TRUE(center.notifyPanel());
    scheduler.advance(0.1);
    EXPECT_FALSE(center.notifyPanel());
    EXPECT_EQ(published.back(), (std::pair<QString, int> { "-", 0 }));
    // The center still remembers the last toast after it has gone, while the published state has
    // already fallen back to "-".
    EXPECT_EQ(center.lastToast(), QStringLiteral("commandFinished:Agent finished"));
    // Neither being replaced nor running out of time counts as a click, so the first toast's
    // action has not run.
    EXPECT_TRUE(log.isEmpty());
}

// Raised while the user is in another application, every toast is there when they come back, in
// order, the newest on top, each leading where it was about; each goes 6 s after the user is back.
TEST_F(Toasts, InfoToastsRaisedInTheBackgroundAllWaitForTheUser)
{
    active = false;
    center.notify("Gemini", "Finished", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), [this] { log << "gemini"; });
    // Ten times the normal lifetime: the six seconds do not run while the application is inactive.
    scheduler.advance(60);
    EXPECT_TRUE(center.notifyPanel());
    center.notify("Claude", "Finished", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), [this] { log << "claude"; });
    scheduler.advance(60);
    // Oldest first: index 0 is the toast in the corner, and later entries sit higher.
    const QList<QWidget*> panels = center.notifyPanels();
    ASSERT_EQ(panels.size(), 2) << "the second does not replace the first";
    EXPECT_EQ(center.visibleToastCount(), 2);
    EXPECT_EQ(center.lastToast(), QStringLiteral("commandFinished:Claude"));
    const QRect frame = window.frameGeometry();
    EXPECT_EQ(panels[0]->geometry().bottom(), frame.bottom() - 18) << "the first in the corner";
    // bottom() is the last row of the upper panel, so 1 leads to the first free row and 6 more is
    // the gap. With the lower panel's top at 600, the upper one's bottom is 593.
    EXPECT_EQ(panels[1]->geometry().bottom() + 1 + 6, panels[0]->geometry().top()) << "the newer 6 pt above it";
    EXPECT_EQ(panels[1]->geometry().right(), frame.right() - 18);

    active = true;
    center.applicationBecameActive();
    scheduler.advance(3);
    // Each leads to its own pane; the other stays and closes its gap.
    QTest::mouseClick(panels[0]->findChild<KavrelloInfoToast*>(), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(log, QStringList { "gemini" });
    // The surviving panel is the same widget, moved down rather than built again, so the pointer
    // taken earlier still identifies it.
    ASSERT_EQ(center.notifyPanels(), QList<QWidget*> { panels[1] });
    EXPECT_EQ(panels[1]->geometry().bottom(), frame.bottom() - 18);
    // 3 s and 2.9 s make 5.9 s since the user came back, just short of the limit.
    scheduler.advance(2.9);
    EXPECT_TRUE(center.notifyPanel());
    // Coming to the front again does not start its time over.
    center.applicationBecameActive();
    // Reaches 6 s counted from the first return. Had the second activation restarted the time, the
    // toast would have stayed until 11.9 s.
    scheduler.advance(0.1);
    EXPECT_FALSE(center.notifyPanel());
    EXPECT_EQ(published.back(), (std::pair<QString, int> { "-", 0 }));

    // Back with the user, a new toast replaces the one shown before it but not those that waited.
    active = false;
    center.notify("Codex", "Needs your input", KavrelloToastCenter::attentionIcon, KavrelloToastCenter::attentionTint(), {});
    active = true;
    center.applicationBecameActive();
    center.notify("Command finished", "make", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), {});
    center.notify("Command finished", "make check", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), {});
    // The toast that waited and "make check" remain. "make" was raised with the user present, so
    // the next toast took its place.
    EXPECT_EQ(center.notifyPanels().size(), 2);

    // A flood while away keeps the newest ones.
    center.dismissNotify();
    active = false;
    // Raises three more than the limit. With a limit of 5, titles 0 to 7 would be raised and 3 to
    // 7 kept, which is why the front one is "3" whatever the limit is.
    for (int i = 0; i < KavrelloToastCenter::maximumHeldToasts + 3; ++i)
        center.notify(QString::number(i), "", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), {});
    ASSERT_EQ(center.notifyPanels().size(), KavrelloToastCenter::maximumHeldToasts);
    EXPECT_EQ(center.notifyPanels().front()->findChild<KavrelloInfoToast*>()->title(), "3");
}

TEST_F(Toasts, ClickingAnInfoToastRunsItsActionButItsCloseButtonDoesNot)
{
    center.notify("Agent finished", "done", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), [this] { log << "tap"; });
    // The point is in the toast's own coordinates and lands on its body, not on the close button.
    QTest::mouseClick(info(), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(log, QStringList { "tap" });
    EXPECT_FALSE(center.notifyPanel());

    center.notify("Agent finished", "done", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), [this] { log << "tap2"; });
    info()->closeButton()->click();
    // Still the entry from the first toast: closing removed the second without adding "tap2".
    EXPECT_EQ(log, QStringList { "tap" });
    EXPECT_FALSE(center.notifyPanel());
}

TEST_F(Toasts, ConfirmationsAnswerToTheKeyboard)
{
    struct Case {
        std::vector<int> keys;
        bool confirmed;
    };
    // Cancel is the starting choice, so Return alone declines. Tab moves to confirm and a second
    // Tab wraps round to cancel; Right and Left move between the two. Return and Space both accept
    // the current choice, while Escape declines even when confirm is chosen.
    const std::vector<Case> cases {
        { { Qt::Key_Return }, false },
        { { Qt::Key_Tab, Qt::Key_Return }, true },
        { { Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Space }, false },
        { { Qt::Key_Right, Qt::Key_Space }, true },
        { { Qt::Key_Right, Qt::Key_Left, Qt::Key_Return }, false },
        { { Qt::Key_Right, Qt::Key_Escape }, false },
    };
    for (const auto& c : cases) {
        // A count rather than a flag, so an action that ran twice for one answer would fail too.
        int confirmed = 0;
        center.confirmPaste(3, [&] { ++confirmed; });
        ASSERT_TRUE(confirmation());
        for (int key : c.keys)
            press(key);
        EXPECT_EQ(confirmed, c.confirmed ? 1 : 0);
        EXPECT_FALSE(center.confirmationPanel()) << "every answer removes the toast";
    }
}

TEST_F(Toasts, APasteConfirmationSaysHowManyLinesAndHoverChooses)
{
    int confirmed = 0;
    center.confirmPaste(12, [&] { ++confirmed; });
    auto* toast = confirmation();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->findChild<QLabel*>("kavrello.toast.confirmation.title")->text(), QStringLiteral("Paste 12 lines?"));
    EXPECT_EQ(toast->confirmButton()->text(), QStringLiteral("Paste"));
    EXPECT_EQ(toast->width(), 320);
    // Stands in for the pointer moving over the button, without moving the real cursor.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(toast->confirmButton(), &enter);
    EXPECT_EQ(toast->choice(), KavrelloConfirmationToast::Choice::confirm);
    // No key has changed the choice here, so Space confirms only because hovering selected the
    // button.
    press(Qt::Key_Space);
    EXPECT_EQ(confirmed, 1);

    // One line takes the singular. The empty action is fine here because the toast is not
    // answered.
    center.confirmPaste(1, {});
    ASSERT_TRUE(confirmation());
    EXPECT_EQ(confirmation()->findChild<QLabel*>("kavrello.toast.confirmation.title")->text(), QStringLiteral("Paste 1 line?"));
}

TEST_F(Toasts, ANewConfirmationReplacesTheOldOneWithoutRunningIt)
{
    int first = 0;
    int second = 0;
    center.confirmDelete("Delete “a.txt”?", [&] { ++first; });
    EXPECT_EQ(confirmation()->confirmButton()->text(), QStringLiteral("Delete"));
    // Raised while the first is unanswered. The click below reaches the new toast, and the old
    // action is dropped rather than run or queued.
    center.confirmDelete("Delete “b.txt”?", [&] { ++second; });
    confirmation()->confirmButton()->click();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    center.confirmDelete("x", [&] { ++first; });
    confirmation()->cancelButton()->click();
    EXPECT_EQ(first, 0);
    EXPECT_FALSE(center.confirmationPanel());
}

TEST_F(Toasts, AnInfoToastStacksAboveAConfirmation)
{
    center.confirmPaste(2, {});
    center.reportToastState(QStringLiteral("confirmPaste:2"));
    center.notify("Command finished", "", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), {});
    const QRect confirm = center.confirmationPanel()->geometry();
    const QRect notice = center.notifyPanel()->geometry();
    // The same 6 pixel gap as between two info toasts, with 1 added because bottom() is the last
    // row inside.
    EXPECT_EQ(notice.bottom() + 1 + 6, confirm.top());
    EXPECT_EQ(center.visibleToastCount(), 2);
    EXPECT_EQ(published.back().second, 2);

    // The notice does not move when the confirmation goes.
    center.dismissConfirmation();
    // Unlike a stack of info toasts, which closes its gap when one leaves, the notice keeps the
    // place it was given above the confirmation.
    EXPECT_EQ(center.notifyPanel()->geometry(), notice);
    // The last toast is cleared although the notice is still up; the count of 1 accounts for it.
    EXPECT_EQ(published.back(), (std::pair<QString, int> { "-", 1 }));
}

TEST_F(Toasts, WithoutAWindowNothingIsShown)
{
    // Replaces the provider from SetUp, so the center finds no window to place a toast on.
    center.windowProvider = [] { return nullptr; };
    int confirmed = 0;
    center.notify("t", "d", KavrelloToastCenter::finishedIcon, KavrelloToastCenter::finishedTint(), {});
    center.confirmPaste(2, [&] { ++confirmed; });
    EXPECT_FALSE(center.notifyPanel());
    EXPECT_FALSE(center.confirmationPanel());
    // A toast that could not be shown leaves the published state alone: not even a count of 0 is
    // sent.
    EXPECT_TRUE(published.empty());
}

} // namespace
