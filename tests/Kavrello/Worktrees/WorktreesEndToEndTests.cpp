// The worktrees tab in tolva's window on a private X display: a repository reached from the
// shell's folder shows its branch tree with badges, changes and a pull request (a fake `gh`);
// "Open worktree" makes .worktrees/<name> and a terminal whose shell works there; a fake
// `claude` started in it puts "Working" and its goal, then "Your turn", on the row; the row's
// agent line brings its pane back; after a restart the row still shows the last state.
#include "../MainWindowFixture.h"

#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "GitTestSupport/FakeGh.h"
#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/Window/KavrelloShellView.h"
#include "Notifications/KavrelloToastCenter.h"
#include "Kavrello/Worktrees/WorktreesPanelView.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "WorktreeActivity/WorktreeActivityStore.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QScreen>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Kavrello::Testing {

namespace {

using WorkspacePanelDomain::WorkspacePanelTab;
using WorktreeActivityDomain::WorktreeTaskPhase;

// Reports as Claude Code's hooks would, following the words it reads from its pipe.
constexpr const char* fakeClaude = R"(#!/bin/sh
exec 3<>"$1"
us=$(printf '\037')
sig() { printf '\033]777;notify;tolva://agent;%s\007' "$1"; }
while read -r word <&3; do
  case $word in
    start) sig "kind=claude"; sig "working${us}goal=fix the login bug" ;;
    reply) sig "awaiting${us}reason=reply Which file?" ;;
    quit) exit 0 ;;
  esac
done
)";

class WorktreesWindow : public MainWindowFixture {
protected:
    KavrelloWorkspacePanelModel& model() const { return *window->rootView().context().workspacePanelModel(); }
    WorktreesPanelStore& worktrees() const { return model().worktreeStore(); }
    KavrelloWorkspacePanelHost& host() const { return *window->rootView().shellView().rightPanel(); }
    WorktreesPanelView* panel() const { return window->findChild<WorktreesPanelView*>(); }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    bool until(const std::function<bool()>& condition, int timeoutMs = 30000) const
    {
        return processEventsUntil(
            [&] {
                folders->timers->advance(50);
                return condition();
            },
            timeoutMs);
    }
    std::optional<qsizetype> shownRow(const QString& branch) const
    {
        for (qsizetype i = 0; i < worktrees().nodes().size(); ++i) {
            if (worktrees().nodes()[i].branch == branch)
                return i;
        }
        return std::nullopt;
    }
    // Moves the pointer onto a part of a shown row through the X server.
    bool hoverPart(const QString& branch, const std::function<std::optional<QRect>(const BranchNodeRow::Layout&)>& part) const
    {
        const auto row = shownRow(branch);
        if (!row)
            return false;
        QListView* list = panel()->list();
        const QRect rect = list->visualRect(list->model()->index(int(*row), 0));
        const std::optional<QRect> where = part(panel()->row(*row).layout(rect.width()));
        if (!where)
            return false;
        const QPoint global = list->viewport()->mapToGlobal(rect.topLeft() + where->center());
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) });
    }
    // Clicks a part of a shown row through the X server.
    bool clickPart(const QString& branch, const std::function<std::optional<QRect>(const BranchNodeRow::Layout&)>& part) const
    {
        return hoverPart(branch, part) && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    std::optional<WorktreeActivityDomain::WorktreeTaskState> rowTask(const QString& branch) const
    {
        const auto row = shownRow(branch);
        return row ? panel()->row(*row).task : std::nullopt;
    }
    // Types into the focused shell a `cd` and the folder report a shell's integration makes.
    bool enter(const QString& folder) const
    {
        return type(QStringLiteral("cd '%1'; printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"").arg(folder)) && key("Return");
    }
    void showWorktreesTab() const
    {
        // The Files tab's chord shows the right panel; then its worktrees tab.
        ASSERT_TRUE(key("ctrl+alt+shift+e"));
        ASSERT_TRUE(until([&] { return host().isVisible(); }));
        model().selectTab(WorkspacePanelTab::worktrees);
        ASSERT_TRUE(until([&] { return panel() != nullptr && panel()->isVisible(); })) << "the worktrees tab did not show";
    }
};

} // namespace

TEST_F(WorktreesWindow, ATreeWithBadgesAWorktreeWithATerminalAnAgentsStateAndItsPaneAcrossARestart)
{
    GitTestSupport::GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.git({ QStringLiteral("branch"), QStringLiteral("feature") });
    repository.commitOn(QStringLiteral("feature"), 1);
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
    repository.git({ QStringLiteral("branch"), QStringLiteral("alpha") });
    repository.git({ QStringLiteral("branch"), QStringLiteral("zeta") });
    // The base of feature's pull request.
    repository.git({ QStringLiteral("branch"), QStringLiteral("develop") });
    useGitIdentityOf(repository);
    GitTestSupport::FakeGh gh;
    setEnvironment("PATH", gh.bin.toUtf8() + ':' + qgetenv("PATH"));
    setEnvironment("FAKE_GH_MODE", "duplicates");
    const QString home = folders->home.path();

    ASSERT_TRUE(until([&] { return focusedPrompt(); }));
    ASSERT_TRUE(enter(repository.path()));
    ASSERT_TRUE(until([&] { return model().rootsSignature() == repository.path(); }));
    showWorktreesTab();

    // The tree: main (current) over feature, with its diff against main and its pull request.
    ASSERT_TRUE(until([&] { return shownRow("feature") && worktrees().nodes()[*shownRow("feature")].pr.has_value(); }));
    const BranchNodeVM main = worktrees().nodes().first();
    EXPECT_TRUE(main.isTrunk && main.isCurrent && main.hasChildren);
    const BranchNodeVM feature = worktrees().nodes()[*shownRow("feature")];
    EXPECT_EQ(feature.parentBranch, QString("main"));
    EXPECT_TRUE(feature.diffLoaded);
    EXPECT_EQ(feature.additions, 1);
    EXPECT_EQ(feature.pr->number, 9);
    EXPECT_TRUE(panel()->row(*shownRow("feature")).layout(300).openWorktree.has_value());
    const auto firstPane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;

    // "Open worktree"'s help, long as it is, is a wrapped block that stays on the screen.
    ASSERT_TRUE(hoverPart("feature", [](const BranchNodeRow::Layout& layout) { return layout.openWorktree; }));
    QWidget* tip = nullptr;
    ASSERT_TRUE(until([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QStringLiteral("qtooltip_label") && widget->isVisible())
                tip = widget;
        }
        return tip != nullptr;
    })) << "no help on the button";
    EXPECT_TRUE(tip->screen()->geometry().contains(tip->frameGeometry())) << "off the screen";
    // Its first sentence, longer than a readable line, takes two.
    const QFontMetrics metrics(tip->font());
    EXPECT_LE(tip->width(), metrics.averageCharWidth() * 90) << "one long line";
    EXPECT_GE(tip->height(), 3 * metrics.lineSpacing()) << "not wrapped";
    EXPECT_TRUE(static_cast<QLabel*>(tip)->text().contains(QStringLiteral("info/exclude")));
    ASSERT_TRUE(tool({ QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0") }));

    // A click on a branch's name selects it and opens its changes against its pull request's base
    // as a review.
    ASSERT_EQ(shownRow("feature"), 1);
    ASSERT_TRUE(clickPart("feature", [](const BranchNodeRow::Layout& layout) { return layout.nameText; }));
    ASSERT_TRUE(until([&] { return worktrees().selectedID() == feature.id(); }));
    ASSERT_TRUE(until([&] {
        const auto* review = window->findChild<EditorUI::MultibufferAllChangesView*>();
        return review && review->isVisible() && review->model().fileCount() >= 1;
    })) << "the branch's review did not open";

    // A key the bindings take in the worktrees context moves the selection once, not twice. (The
    // review took the keyboard: the list has it back first.)
    panel()->list()->setFocus();
    ASSERT_TRUE(until([&] { return panel()->list()->hasFocus(); }));
    ASSERT_TRUE(key("Down"));
    ASSERT_TRUE(until([&] { return worktrees().selectedID() != feature.id(); }));
    for (int turn = 0; turn < 20; ++turn)
        until([] { return false; }, 10);
    EXPECT_EQ(worktrees().selectedID(), worktrees().nodes()[2].id());

    // A worktree git refuses is reported in one toast titled "Worktree".
    worktrees().createWorktree(QStringLiteral("no-such-branch"), repository.url());
    ASSERT_TRUE(until([&] { return Notifications::KavrelloToastCenter::shared().lastToast() == QStringLiteral("commandFinished:Worktree"); }));

    // "Open worktree": the folder, and a terminal pane working in it.
    ASSERT_TRUE(clickPart("feature", [](const BranchNodeRow::Layout& layout) { return layout.openWorktree; }));
    const QString folder = repository.path() + QStringLiteral("/.worktrees/feature");
    ASSERT_TRUE(until([&] { return QFileInfo(folder).isDir(); })) << "no worktree folder";
    std::optional<TerminalDomain::TerminalPaneID> worktreePane;
    ASSERT_TRUE(until([&] {
        const auto pane = store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID;
        if (!pane || pane == firstPane)
            return false;
        const auto shell = store().terminalProcesses().processID(*pane);
        if (!shell)
            return false;
        worktreePane = pane;
        return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(*shell)).canonicalFilePath() == QDir(folder).canonicalPath();
    })) << "no shell working in the new worktree";
    ASSERT_TRUE(until([&] { return shownRow("feature") && worktrees().nodes()[*shownRow("feature")].isWorktree; }));

    // A fake claude in the worktree's pane: working with its goal, then waiting for a reply.
    QFile script(home + "/claude");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(fakeClaude);
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    const QByteArray fifo = (home + "/words").toLocal8Bit();
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_TRUE(until([&] { return focusedPrompt(); }));
    ASSERT_TRUE(type(home + "/claude " + home + "/words"));
    ASSERT_TRUE(key("Return"));
    int pipe = -1;
    ASSERT_TRUE(until([&] { return (pipe = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }));
    const auto say = [&](const char* word) { return ::write(pipe, word, strlen(word)) > 0 && ::write(pipe, "\n", 1) == 1; };
    ASSERT_TRUE(say("start"));
    ASSERT_TRUE(until([&] {
        const auto task = rowTask("feature");
        return task && task->phase == WorktreeTaskPhase::working && task->goal == QString("fix the login bug");
    })) << "the row did not show the agent working";
    EXPECT_EQ(rowTask("feature")->agentKind, QString("Claude"));
    ASSERT_TRUE(say("reply"));
    ASSERT_TRUE(until([&] { return rowTask("feature") && rowTask("feature")->phase == WorktreeTaskPhase::yourTurn; }));
    EXPECT_EQ(BranchNodeRow::phaseStyle(rowTask("feature")->phase).text, "Your turn");

    // The agent line brings the agent's pane back.
    store().requestTerminalFocus(*firstPane);
    ASSERT_TRUE(until([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID == firstPane; }));
    ASSERT_TRUE(clickPart("feature", [](const BranchNodeRow::Layout& layout) { return layout.agentLine; }));
    ASSERT_TRUE(until([&] { return store().workspaceStore().activeWorkspaceArea()->terminalLayout.focusedPaneID == worktreePane; }));
    // A restart with the agent still waiting: the quit writes the record; the new window, opened
    // on the repository, shows it again on the row.
    application->terminate();
    ::close(pipe);
    application.reset();
    KavrelloApplication::Options reopened = folders->applicationOptions();
    reopened.configuration.workspaceRootURL = repository.url();
    application = std::make_unique<KavrelloApplication>(std::move(reopened));
    window = application->openWindow();
    window->resize(1200, 760);
    window->activateWindow();
    ASSERT_TRUE(until([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
    ASSERT_TRUE(until([&] { return model().rootsSignature() == repository.path(); }));
    showWorktreesTab();
    ASSERT_TRUE(until([&] { return rowTask("feature").has_value(); })) << "the row lost its agent's state";
    EXPECT_EQ(rowTask("feature")->phase, WorktreeTaskPhase::yourTurn);
    EXPECT_EQ(rowTask("feature")->goal, QString("fix the login bug"));
}

// feature/b, made from main, is drawn beside its sibling feature/a, not under it, though main has
// moved on since both were made; feature/c, made from feature/a, is drawn under feature/a.
TEST_F(WorktreesWindow, ABranchIsDrawnUnderTheBranchItWasMadeFromNeverUnderASibling)
{
    GitTestSupport::GitTestRepository repository;
    repository.write(QStringLiteral("README.md"), "one\n");
    repository.commitAll(QStringLiteral("first"));
    repository.git({ QStringLiteral("branch"), QStringLiteral("feature/a"), QStringLiteral("main") });
    repository.commitOn(QStringLiteral("feature/a"), 1);
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("feature/b") });
    repository.commitOn(QStringLiteral("feature/b"), 2);
    repository.git({ QStringLiteral("checkout"), QStringLiteral("-q"), QStringLiteral("main") });
    repository.commitOn(QStringLiteral("main"), 2);
    repository.git({ QStringLiteral("branch"), QStringLiteral("feature/c"), QStringLiteral("feature/a") });
    useGitIdentityOf(repository);

    ASSERT_TRUE(until([&] { return focusedPrompt(); }));
    ASSERT_TRUE(enter(repository.path()));
    ASSERT_TRUE(until([&] { return model().rootsSignature() == repository.path(); }));
    showWorktreesTab();
    ASSERT_TRUE(until([&] { return shownRow("feature/a") && shownRow("feature/b") && shownRow("feature/c"); }));

    const auto node = [&](const char* branch) { return panel()->row(*shownRow(QString::fromLatin1(branch))).node; };
    const auto indent = [&](const char* branch) { return panel()->row(*shownRow(QString::fromLatin1(branch))).layout(300).contentLeft; };
    EXPECT_EQ(node("feature/a").parentBranch, QString("main"));
    EXPECT_EQ(node("feature/b").parentBranch, QString("main")) << "under its sibling " << node("feature/b").parentBranch.value_or("-").toStdString();
    EXPECT_EQ(node("feature/c").parentBranch, QString("feature/a"));
    // As drawn: the two siblings at one indent, feature/c one step in, right under feature/a.
    EXPECT_EQ(indent("feature/b"), indent("feature/a"));
    EXPECT_GT(indent("feature/c"), indent("feature/a"));
    EXPECT_GT(indent("feature/a"), indent("main"));
    EXPECT_EQ(*shownRow("feature/c"), *shownRow("feature/a") + 1);
}

} // namespace Kavrello::Testing
