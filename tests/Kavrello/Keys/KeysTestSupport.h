/*
 * Builds a key path whose far ends write down, as short strings, what they are asked to do, so a
 * test can compare whole lists. The handler is wired to the executor, the bus, the diagnostics and
 * the toasts, and the executor to the store, the focus coordinator, the panels, the bus and the
 * toasts. Calls on the fakes are noted at once, while commands sent over the bus are noted when
 * the event loop runs them, so they are read by way of a drain. Tests steer the fakes by setting
 * their public fields before they send a key.
 */
#pragma once

// Recording fakes of what the key path talks to: the application and workspace stores, the
// terminal registry, the right panel's model and stores, the toast center and the diagnostics
// log; and a window's key path wired from them.

#include "Kavrello/Keys/KavrelloKeyNormalizer.h"
#include "Kavrello/Keys/KavrelloKeyboardShortcutHandler.h"
#include "../../EventLoopTestSupport.h"

#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace Kavrello::Testing {

using Calls = std::vector<std::string>;
using Target = KavrelloFocusTarget;
constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shift = Qt::ShiftModifier;
constexpr auto alt = Qt::AltModifier;
constexpr auto meta = Qt::MetaModifier;

// A focusable widget that records the keys it gets, modifier keys aside.
struct KeyRecorder : QWidget {
    std::vector<int> keys;
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest's keyClick with modifiers also presses the modifier keys themselves; leaving them
        // out lets a test compare against the one key it sent.
        if (!KavrelloKeyNormalizer::isModifierKey(event->key()))
            keys.push_back(event->key());
    }
};

inline std::string text(const QString& value)
{
    return value.toStdString();
}

struct FakeTerminals : TerminalProcessesInterface {
    // Points into the owner's list and is used without a null check, so the owner must set it
    // before the first call.
    Calls* calls = nullptr;
    bool consumes = true;
    bool handleSpecialKey(const QKeyEvent& event, const TerminalDomain::TerminalPaneID& pane) override
    {
        // Noted before the answer is worked out, so refused keys are in the list too: Ctrl+Shift+T
        // is recorded and returns false, Alt+Backspace is recorded and returns true while consumes
        // is set.
        calls->push_back("specialKey " + std::to_string(event.key()) + " " + text(pane.rawValue));
        // Like the real registry, only Alt chords are special.
        return consumes && event.modifiers().testFlag(Qt::AltModifier);
    }
};

struct FakeStore : KavrelloStoreInterface, KavrelloWorkspaceStoreInterface {
    Calls calls;
    QList<QUuid> areas;
    std::optional<QUuid> active;
    std::optional<TerminalDomain::TerminalPaneID> focusedPane;
    bool cheatSheet = false;
    bool switcherShown = false;
    FakeTerminals terminals;

    // The terminals write into this object's list, which keeps their calls in order with the
    // store's own. The pointer would still lead to the old object after a copy, so the store is
    // shared, not copied.
    FakeStore() { terminals.calls = &calls; }

    // Names an area by its place in areas, since the ids are random: the first is "area0". An id
    // that is not in the list gives "area-1", because indexOf returns -1.
    std::string areaName(const QUuid& id) const { return "area" + std::to_string(areas.indexOf(id)); }

    KavrelloWorkspaceStoreInterface* workspaceStore() override { return this; }
    TerminalProcessesInterface* terminalProcesses() override { return &terminals; }
    bool isShortcutsCheatSheetPresented() const override { return cheatSheet; }
    bool isFocusTargetAvailable(const KavrelloFocusTarget&) const override { return true; }
    void activateWorkspaceArea(const QUuid& id) override { calls.push_back("activate " + areaName(id)); }
    std::optional<KavrelloWorkspacePreferredFocus> restorableFocus(const QUuid& id) const override
    {
        // Only the first area has a focus to restore, so a test picks the case by the order of
        // areas; later and unknown ids get none.
        if (areas.indexOf(id) == 0)
            return KavrelloWorkspacePreferredFocus::editorPanel();
        return std::nullopt;
    }
    void reconcileFocus(const QString& callsite) override { calls.push_back("reconcile " + text(callsite)); }

    QList<QUuid> workspaceAreaIDs() const override { return areas; }
    std::optional<QUuid> activeWorkspaceAreaID() const override { return active; }
    bool isWorkspaceSwitcherShown() const override { return switcherShown; }
    std::optional<TerminalDomain::TerminalLayoutState> activeWorkspaceAreaTerminalLayout() const override
    {
        // No active area means no layout at all, which differs from a layout whose focused pane is
        // empty. A test that needs a focused pane must set both active and focusedPane.
        if (!active)
            return std::nullopt;
        TerminalDomain::TerminalLayoutState layout;
        layout.focusedPaneID = focusedPane;
        return layout;
    }
    void setPreferredFocus(const KavrelloWorkspacePreferredFocus& focus, const QUuid& id) override
    {
        calls.push_back(std::string("prefer ") + (focus.kind() == KavrelloWorkspacePreferredFocus::Kind::editorPanel ? "editor" : "other")
            + " for " + areaName(id));
    }
};

struct FakeFileTree : FileTreePanelStoreInterface {
    Calls* calls = nullptr;
    // The selection and the selected item are set apart and nothing keeps them in step, so a test
    // that needs both must fill in both.
    QList<WorkspacePanelItemID> selection;
    std::optional<Item> item;

    QList<WorkspacePanelItemID> selectedIDs() const override { return selection; }
    std::optional<Item> selectedItem() const override { return item; }
    // The entry tells whether a folder was passed, not which one. The same goes for the new folder
    // and rename calls.
    void beginNewFile(const std::optional<WorkspacePanelItemID>& folder) override { calls->push_back(folder ? "newFile in" : "newFile"); }
    void beginNewFolder(const std::optional<WorkspacePanelItemID>& folder) override { calls->push_back(folder ? "newFolder in" : "newFolder"); }
    void beginRename(const std::optional<WorkspacePanelItemID>& target) override { calls->push_back(target ? "rename item" : "rename"); }
    void cancelInlineEdit() override { calls->push_back("cancelInlineEdit"); }
    void deleteSelectedItems() override { calls->push_back("deleteSelected"); }
    void deleteItems(const QList<WorkspacePanelItemID>& items) override
    {
        // Ids follow in the order given: root/a and root/b give "delete root/a root/b", and an
        // empty list gives plain "delete". The call on the selection is noted as "deleteSelected",
        // so the two can be told apart.
        std::string line = "delete";
        for (const auto& id : items)
            line += " " + text(id.rawValue);
        calls->push_back(line);
    }
    void revealItem(const WorkspacePanelItemID& id) override { calls->push_back("reveal " + text(id.rawValue)); }
    void copyPath(const WorkspacePanelItemID& id) override { calls->push_back("copyPath " + text(id.rawValue)); }
    void moveSelection(int delta) override { calls->push_back("tree move " + std::to_string(delta)); }
    void expandOrCollapseSelection(bool expand) override { calls->push_back(expand ? "tree expand" : "tree collapse"); }
    void activateSelection() override { calls->push_back("tree activate"); }
};

struct FakeSearch : SearchPanelStoreInterface {
    Calls* calls = nullptr;
    // The four panel stores share one list and have method names in common, so each entry starts
    // with its store's name.
    void moveSelection(int delta) override { calls->push_back("search move " + std::to_string(delta)); }
    void openSelectedResult() override { calls->push_back("search open"); }
};

struct FakeGit : GitPanelStoreInterface {
    Calls* calls = nullptr;
    void moveSelection(int delta) override { calls->push_back("git move " + std::to_string(delta)); }
    void setSelectedGroupExpanded(bool expanded) override { calls->push_back(expanded ? "git expand" : "git collapse"); }
    void openSelectedResourceDiff() override { calls->push_back("git diff"); }
};

struct FakeWorktrees : WorktreesPanelStoreInterface {
    Calls* calls = nullptr;
    void moveSelection(int delta) override { calls->push_back("worktrees move " + std::to_string(delta)); }
    void expandOrCollapseSelection(bool expand) override { calls->push_back(expand ? "worktrees expand" : "worktrees collapse"); }
    void activateSelection() override { calls->push_back("worktrees activate"); }
};

struct FakePanelModel : KavrelloWorkspacePanelModelInterface {
    Calls calls;
    FakeFileTree tree;
    FakeSearch search;
    FakeGit git;
    FakeWorktrees worktrees;
    WorkspacePanelDomain::WorkspacePanelTab tab = WorkspacePanelDomain::WorkspacePanelTab::files;

    // All four stores get the address of this object's list, so calls keep their order across
    // stores. Like the store, the model must not be copied.
    FakePanelModel() { tree.calls = search.calls = git.calls = worktrees.calls = &calls; }

    FileTreePanelStoreInterface& fileTreeStore() override { return tree; }
    SearchPanelStoreInterface& searchStore() override { return search; }
    GitPanelStoreInterface& gitStore() override { return git; }
    WorktreesPanelStoreInterface& worktreeStore() override { return worktrees; }
    WorkspacePanelDomain::WorkspacePanelTab selectedTab() const override { return tab; }
};

struct FakeToasts : KavrelloToastCenterInterface {
    Calls calls;
    // The confirmation is kept, not run, so nothing destructive happens until a test calls this as
    // the user's yes. A later request replaces it, and calling it while empty throws
    // std::bad_function_call.
    std::function<void()> pendingConfirm;
    void confirmDestructive(const QString& title, std::function<void()> onConfirm) override
    {
        calls.push_back("confirm " + text(title));
        pendingConfirm = std::move(onConfirm);
    }
    void reportToastState(const std::optional<QString>& lastToast) override
    {
        calls.push_back("report " + (lastToast ? text(*lastToast) : std::string("none")));
    }
    void notifyDone(const QString& title, const QString& detail) override { calls.push_back("done " + text(title) + ": " + text(detail)); }
    void notifyFailed(const QString& title, const QString& detail) override
    {
        calls.push_back("failed " + text(title) + ": " + text(detail));
    }
    void notifyFileWritten(const QString& title, const QString& path) override { calls.push_back("file " + text(title) + ": " + text(path)); }
};

struct FakeDiagnostics : KavrelloDiagnosticsInterface {
    QString path = QStringLiteral("/tmp/tolva-logs/diag-20250101-120000.jsonl");
    std::optional<QString> failure;
    std::vector<QString> exports;
    void record(const KavrelloDiagEvent&) override { }
    QString exportFilePath() const override { return path; }
    std::expected<void, QString> exportTo(const QString& to) override
    {
        // Added before the failure check, so exports counts attempts, not successes.
        exports.push_back(to);
        // The failure stays set, so every later export fails too until a test resets it.
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
};

// A window's key path over fakes, with a command bus whose one handler records every command.
struct KeyPath {
    std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
    std::shared_ptr<FakePanelModel> panels = std::make_shared<FakePanelModel>();
    std::shared_ptr<FakeToasts> toasts = std::make_shared<FakeToasts>();
    std::shared_ptr<FakeDiagnostics> diagnostics = std::make_shared<FakeDiagnostics>();
    std::shared_ptr<KavrelloFocusCoordinator> coordinator = std::make_shared<KavrelloFocusCoordinator>();
    std::shared_ptr<KavrelloCommandBus> bus = KavrelloCommandBus::create();
    // Members are built in the order they are declared, so the executor must come after all it is
    // given, and the handler after the executor. The coordinator is passed as a plain pointer;
    // being declared earlier, it is still there when this member is released.
    std::shared_ptr<KavrelloKeyBindingExecutor> executor = std::make_shared<KavrelloKeyBindingExecutor>(
        store, coordinator.get(), panels, bus, toasts);
    std::shared_ptr<KavrelloKeyboardShortcutHandler> handler
        = std::make_shared<KavrelloKeyboardShortcutHandler>(executor, bus, diagnostics, toasts);
    // Shared with the bus's handler, which may run after this is gone.
    std::shared_ptr<std::vector<std::string>> sent = std::make_shared<std::vector<std::string>>();

    KeyPath()
    {
        // The lambda copies the shared pointer instead of capturing this, so a command that runs
        // late still has a list to write to.
        bus->registerHandler([sent = sent](const KavrelloCommand& command) {
            sent->push_back(text(command.description()));
            // Every command is reported as handled, which is the result the handler's trace shows
            // after a dispatch.
            return AppMessaging::AppCommandHandlingResult::handled;
        });
    }
    // Runs what is still posted while the members exist, since they are destroyed only after this
    // body.
    ~KeyPath() { ::Testing::drainPostedEvents(); }

    void focus(const KavrelloFocusTarget& target) { coordinator->requestFocus(target); }

    // The commands dispatched so far, once the event loop has run them.
    std::vector<std::string> dispatched()
    {
        ::Testing::drainPostedEvents();
        // Hands over the list and leaves an empty one, so a second call in a row returns nothing
        // new and each check covers only the keys since the last one.
        return std::exchange(*sent, {});
    }
};

} // namespace Kavrello::Testing
