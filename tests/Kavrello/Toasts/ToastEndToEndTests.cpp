// Toasts raised by what programs in panes report, in the real window on an X display without a
// compositor: they name the agent and the workspace as the window shows them, show a program's
// text as written, mark a question with the needs-attention hand, leave every pixel around the
// card to the window, and never cover a pane's status bar. Ctrl+Shift+L says where it wrote the
// diagnostics.
#include "Kavrello/App/KavrelloMainWindow.h"
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"
#include "Notifications/KavrelloInfoToast.h"
#include "Notifications/KavrelloToastCard.h"
#include "Kavrello/Wiring/CommandAgentAlerts.h"
#include "Kavrello/Wiring/TerminalReportWiring.h"
#include "Notifications/KavrelloSystemNotifier.h"
#include "Notifications/KavrelloToastCenter.h"
#include "../../PrivateSessionBus.h"
#include "../MainWindowFixture.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTextDocumentFragment>

namespace Kavrello {
namespace {

using Notifications::KavrelloInfoToast;
using Notifications::KavrelloToastCard;
using Notifications::KavrelloToastCenter;
using ::Testing::processEventsUntil;

class Toasts : public Kavrello::Testing::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
        // The pane's record, as a shell with integration gives it: its header and status bar show.
        ASSERT_TRUE(store().terminalProcessStore().ensureTracked(pane()));
        ASSERT_TRUE(processEventsUntil([&] { return !statusBars().isEmpty(); }));
    }
    void TearDown() override
    {
        KavrelloToastCenter::shared().dismissNotify();
        MainWindowFixture::TearDown();
    }

    TerminalDomain::TerminalPaneID pane() const { return *store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID; }
    QList<ProcessStatusBarView*> statusBars() const
    {
        QList<ProcessStatusBarView*> shown;
        for (ProcessStatusBarView* bar : window->findChildren<ProcessStatusBarView*>()) {
            if (bar->isVisible())
                shown.append(bar);
        }
        return shown;
    }
    bool run(const QString& command) const
    {
        return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), command })
            && tool({ QStringLiteral("key"), QStringLiteral("Return") });
    }
    KavrelloInfoToast* toast() const
    {
        QWidget* panel = KavrelloToastCenter::shared().notifyPanel();
        return panel != nullptr ? panel->findChild<KavrelloInfoToast*>() : nullptr;
    }
    // A line's whole text as the user reads it: the line shows plain text (cut to its width), its
    // tooltip the whole of it.
    static std::string text(const KavrelloInfoToast* toast, const char* part)
    {
        const auto* label = toast->findChild<QLabel*>(QStringLiteral("kavrello.toast.info.") + QLatin1String(part));
        if (label == nullptr || label->textFormat() != Qt::PlainText)
            return "(not plain text)";
        return QTextDocumentFragment::fromHtml(label->toolTip()).toPlainText().toStdString();
    }
    // The folder name the window shows for the workspace, in its status bars.
    QString shownWorkspace() const { return QDir(folders->home.path()).dirName(); }
    static QImage screen() { return QGuiApplication::primaryScreen()->grabWindow(0).toImage(); }
    // The display's root window: focused, no window of the application has the keyboard.
    QString rootWindow() const
    {
        const auto found = Kavrello::Testing::runTool(xdotool, { QStringLiteral("search"), QStringLiteral("--maxdepth"), QStringLiteral("0"), QString() },
            processEventsUntil);
        return found ? found->trimmed() : QString();
    }
};

TEST_F(Toasts, AProgramsNotificationShowsAsWrittenOnACardWithNothingAroundIt)
{
    // What the screen shows where the toast will be, before it comes.
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"),
        QStringLiteral("printf '\\033]9;<b>Build</b> & <i>done</i>\\007'") }));
    const QImage before = screen();
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Return") }));
    ASSERT_TRUE(processEventsUntil([&] { return toast() != nullptr; })) << "no toast for the program's notification";

    // Shown as written, never as markup, and named after the workspace as the window names it.
    EXPECT_EQ(text(toast(), "title"), shownWorkspace().toStdString());
    EXPECT_EQ(text(toast(), "detail"), (QStringLiteral("<b>Build</b> & <i>done</i> \u00B7 ") + shownWorkspace()).toStdString());

    // No status bar under it.
    const QRect card = KavrelloToastCenter::shared().notifyPanel()->frameGeometry();
    for (const ProcessStatusBarView* bar : statusBars())
        EXPECT_FALSE(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size()).intersects(card)) << "the toast covers a status bar";

    // Without a compositor, the pixels around the rounded card are the window's, not a black box.
    const QColor surface = KavrelloToastCard::surfaceColor(toast()->palette());
    const int m = KavrelloToastCard::margin;
    // Inside the card's padding, left of its icon.
    const QPoint inside(card.left() + m + 4, card.center().y());
    QImage after;
    ASSERT_TRUE(processEventsUntil([&] {
        after = screen();
        return after.pixelColor(inside) == surface;
    })) << "the card is never drawn";
    const QList<QPoint> outside { card.topLeft() + QPoint(1, 1), card.topRight() + QPoint(-1, 1), card.bottomLeft() + QPoint(1, -1),
        card.bottomRight() + QPoint(-1, -1), QPoint(card.left() + m / 2, card.center().y()), card.topLeft() + QPoint(m + 1, m + 1),
        card.bottomRight() - QPoint(m + 1, m + 1) };
    for (const QPoint& at : outside)
        EXPECT_EQ(after.pixelColor(at).name().toStdString(), before.pixelColor(at).name().toStdString()) << "at " << (at - card.topLeft()).x() << "," << (at - card.topLeft()).y();
}

TEST_F(Toasts, AnAgentsQuestionNamesTheAgentAndShowsTheHand)
{
    // An agent run by bash declares itself and asks for permission once the pane is out of view.
    QTemporaryDir gate;
    const QString go = gate.filePath(QStringLiteral("go"));
    ASSERT_TRUE(run(QStringLiteral("bash -c 'until [ -e %1 ]; do sleep 0.05; done; printf \"\\033]777;notify;tolva://agent;kind=claude\\007\"; "
                                   "printf \"\\033]777;notify;tolva://agent;awaiting|reason=permission Allow Bash?\\007\"; sleep 30'")
                        .arg(go)));
    const TerminalDomain::TerminalPaneID asking = pane();
    ASSERT_TRUE(processEventsUntil([&] { return store().terminalProcesses().foregroundProcessName(asking) == QStringLiteral("bash"); }))
        << "bash holds the pane's foreground";
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ASSERT_TRUE(processEventsUntil([&] { return pane() != asking; }));
    QFile(go).open(QIODevice::WriteOnly);

    ASSERT_TRUE(processEventsUntil([&] { return toast() != nullptr; })) << "no toast for the question";
    EXPECT_EQ(text(toast(), "title"), "Claude") << "the agent's name, never its executable";
    EXPECT_EQ(text(toast(), "detail"), (QStringLiteral("Allow Bash? \u00B7 ") + shownWorkspace()).toStdString());
    EXPECT_EQ(toast()->iconName().toStdString(), KavrelloToastCenter::attentionIcon.toStdString());
    EXPECT_EQ(toast()->tint().name().toStdString(), KavrelloToastCenter::attentionTint().name().toStdString());
}

// The user works in another application; the desktop has no session bus, or one without a
// notification service. An agent's question then waits in the window as a toast, and its 6 s start
// only when the user is back.
TEST_F(Toasts, WithoutADesktopToShowItAQuestionRaisedInTheBackgroundWaitsInTheWindow)
{
    const ::Testing::PrivateSessionBus bus;
    const QString nowhere = QStringLiteral("unix:path=") + folders->home.path() + QStringLiteral("/no-bus");
    const struct {
        const char* desktop;
        QDBusConnection connection;
    } desktops[] = {
        { "no session bus", QDBusConnection::connectToBus(nowhere, QStringLiteral("toasts-nowhere")) },
        { "a bus without a notification service", bus.connect(QStringLiteral("toasts-lonely")) },
    };
    KavrelloToastCenter& toasts = KavrelloToastCenter::shared();
    for (const auto& each : desktops) {
        SCOPED_TRACE(each.desktop);
        if (QString::fromLatin1(each.desktop).contains("service") && bus.address().isEmpty())
            GTEST_SKIP() << "needs dbus-daemon (scripts/bootstrap installs dbus)";
        // The store keeps the last round's delivery until the window goes: it holds its notifier.
        const auto notifier = std::make_shared<Notifications::KavrelloSystemNotifier>(each.connection);
        CommandAgentAlerts::Delivery delivery;
        delivery.notify = [notifier](const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered) {
            notifier->post(title, body, paneID, std::move(undelivered));
        };
        TerminalReportWiring::install(store(), delivery);
        toasts.dismissNotify();

        // Another application takes the keyboard.
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), rootWindow() }));
        ASSERT_TRUE(processEventsUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; })) << "the window kept the focus";
        // Each round a question of its own: the agent works, then asks.
        store().terminalProcesses().sendInput(pane(),
            QStringLiteral("printf '\\033]777;notify;tolva://agent;kind=claude\\007\\033]777;notify;tolva://agent;working\\007"
                           "\\033]777;notify;tolva://agent;awaiting|reason=permission Allow make?\\007'\r"));
        ASSERT_TRUE(processEventsUntil([&] { return toast() != nullptr && toasts.notifyPanel()->isVisible(); }, 20000)) << "the question was lost";
        EXPECT_TRUE(notifier->reportedMissingService());
        EXPECT_EQ(toasts.notifyPanel()->parentWidget(), window);
        EXPECT_EQ(text(toast(), "title"), "Claude");
        EXPECT_FALSE(toasts.notifyLifetimeRunning()) << "it would go before the user is back";

        // The user comes back: the toast is there, and goes 6 s later.
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
        ASSERT_TRUE(processEventsUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
        EXPECT_TRUE(toast() != nullptr && toasts.notifyPanel()->isVisible());
        EXPECT_TRUE(processEventsUntil([&] { return toasts.notifyLifetimeRunning(); }));
        // The shell has drawn its prompt again before the next round types.
        ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("toasts-nowhere"));
    QDBusConnection::disconnectFromBus(QStringLiteral("toasts-lonely"));
}

// Away from the window, with no notification service, Gemini finishes and then Claude: both alerts
// are there when the user is back, Gemini's below, and each leads to its own pane.
TEST_F(Toasts, EveryAlertRaisedWhileTheUserIsAwayIsThereWhenTheyComeBack)
{
    const ::Testing::PrivateSessionBus bus;
    if (bus.address().isEmpty())
        GTEST_SKIP() << "needs dbus-daemon (scripts/bootstrap installs dbus)";
    Notifications::KavrelloSystemNotifier notifier(bus.connect(QStringLiteral("toasts-away")));
    CommandAgentAlerts::Delivery delivery;
    delivery.notify = [&](const QString& title, const QString& body, const QString& paneID, std::function<void()> undelivered) {
        notifier.post(title, body, paneID, std::move(undelivered));
    };
    TerminalReportWiring::install(store(), delivery);
    KavrelloToastCenter& toasts = KavrelloToastCenter::shared();
    toasts.dismissNotify();
    const TerminalDomain::TerminalPaneID gemini = pane();
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    ASSERT_TRUE(processEventsUntil([&] { return pane() != gemini && store().terminalProcesses().processID(pane()); }));
    const TerminalDomain::TerminalPaneID claude = pane();

    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), rootWindow() }));
    ASSERT_TRUE(processEventsUntil([] { return QGuiApplication::applicationState() != Qt::ApplicationActive; })) << "the window kept the focus";
    const auto finish = [&](const TerminalDomain::TerminalPaneID& in, const QString& kind, const QString& summary) {
        store().terminalProcesses().sendInput(in, QStringLiteral("printf '\\033]777;notify;tolva://agent;kind=%1\\007\\033]777;notify;tolva://agent;working|goal=g\\007"
                                                                 "\\033]777;notify;tolva://agent;done|summary=%2\\007'\r")
                                                      .arg(kind, summary));
    };
    finish(gemini, "gemini", "Gemini wrote the notes");
    ASSERT_TRUE(processEventsUntil([&] { return toasts.notifyPanels().size() == 1; }, 20000)) << "Gemini's alert was lost";
    finish(claude, "claude", "Claude fixed the test");
    ASSERT_TRUE(processEventsUntil([&] { return toasts.notifyPanels().size() == 2; }, 20000)) << "Claude's alert replaced Gemini's";

    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    ASSERT_TRUE(processEventsUntil([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    const QList<QWidget*> panels = toasts.notifyPanels();
    ASSERT_EQ(panels.size(), 2);
    const auto* first = panels[0]->findChild<KavrelloInfoToast*>();
    const auto* second = panels[1]->findChild<KavrelloInfoToast*>();
    EXPECT_EQ(text(first, "title"), "Gemini");
    EXPECT_EQ(text(first, "detail"), (QStringLiteral("Gemini wrote the notes \u00B7 ") + shownWorkspace()).toStdString());
    EXPECT_EQ(text(second, "title"), "Claude");
    EXPECT_TRUE(panels[0]->isVisible() && panels[1]->isVisible());
    EXPECT_LT(panels[1]->frameGeometry().bottom(), panels[0]->frameGeometry().top()) << "the newer above";

    // Gemini's leads to Gemini's pane; Claude's stays.
    const QPoint centre = panels[0]->mapToGlobal(panels[0]->rect().center() - QPoint(40, 0));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QString::number(centre.x()), QString::number(centre.y()) }) && tool({ QStringLiteral("click"), QStringLiteral("1") }));
    EXPECT_TRUE(processEventsUntil([&] { return pane() == gemini; })) << "the toast did not reveal its pane";
    EXPECT_EQ(toasts.notifyPanels(), QList<QWidget*> { panels[1] });
    QDBusConnection::disconnectFromBus(QStringLiteral("toasts-away"));
}

TEST_F(Toasts, ExportingTheDiagnosticsSaysWhereTheFileWent)
{
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+l") }));
    const QDir logs(folders->state.path() + QStringLiteral("/tolva/logs"));
    const auto written = [&] { return logs.entryList({ QStringLiteral("diag-2*.jsonl") }, QDir::Files); };
    ASSERT_TRUE(processEventsUntil([&] { return toast() != nullptr && written().size() == 1; })) << "no toast for the export";
    EXPECT_EQ(text(toast(), "title"), "Diagnostics exported");
    const QString path = logs.filePath(written().front());
    EXPECT_EQ(text(toast(), "detail"), path.toStdString()) << "the file's whole path";
    EXPECT_EQ(toast()->iconName().toStdString(), KavrelloToastCenter::finishedIcon.toStdString());

    // The path as the card shows it: whole, on lines that fit the card, none cut short.
    const auto* detail = toast()->findChild<QLabel*>(QStringLiteral("kavrello.toast.info.detail"));
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return detail->isVisible() && detail->width() > 0; }));
    EXPECT_EQ(QString(detail->text()).remove(u'\n').toStdString(), path.toStdString()) << "shown: " << detail->text().toStdString();
    const QStringList lines = detail->text().split(u'\n');
    for (const QString& line : lines)
        EXPECT_LE(detail->fontMetrics().horizontalAdvance(line), detail->width()) << line.toStdString();
    EXPECT_GE(detail->height(), lines.size() * detail->fontMetrics().lineSpacing());
    const QRect card = KavrelloToastCenter::shared().notifyPanel()->frameGeometry();
    EXPECT_TRUE(card.contains(QRect(detail->mapToGlobal(QPoint(0, 0)), detail->size()))) << "the path runs off the card";
}

} // namespace
} // namespace Kavrello
