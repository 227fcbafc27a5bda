/*
 * Models what a window can be asked to do, or told about, as a set of small structs held in one
 * variant. A sender builds a case, which turns into a KavrelloCommand by itself; a receiver asks
 * for a case with as() or visits `value`, and description() does the latter for traces. The case
 * alone tells two commands with the same payload apart. A new case needs its struct, an entry in
 * Value and a lambda in description().
 */
#pragma once

#include "EditorDomain/EditorComparisonBundle.h"
#include "CommandPaletteDomain/CommandPaletteAction.h"
#include "CommandPaletteDomain/CommandPaletteMode.h"
#include "Kavrello/Commands/KavrelloResizeDirection.h"
#include "Kavrello/Focus/KavrelloFocusDirection.h"
#include "Kavrello/Focus/KavrelloFocusTarget.h"
#include "ShellDomain/ShellLayoutCommand.h"
#include "TerminalDomain/TerminalMoveDirection.h"
#include "TerminalDomain/TerminalPaneID.h"
#include "TerminalDomain/TerminalSplitAxis.h"
#include "WorkspacePanelDomain/WorkspacePanelCommand.h"
#include "WorkspacePanelDomain/WorkspacePanelTab.h"

#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

#include <variant>

namespace Kavrello {

// Every action that changes a window travels as one of these over the window's command bus.
// Commands compare by case and payload; they are never stored.
struct KavrelloCommand {
    // The step is signed and defaults to 0. It is a change, not a size, so the receiver has to
    // know the current size to apply it; -1 reads as adjustTerminalFontSize(-1).
    struct AdjustTerminalFontSize {
        int step = 0;
        bool operator==(const AdjustTerminalFontSize&) const = default;
    };
    // Kept apart from the terminal's case: with step 1 in both, the two commands still compare
    // unequal, because the variant compares which case it holds before the payload.
    struct AdjustEditorFontSize {
        int step = 0;
        bool operator==(const AdjustEditorFontSize&) const = default;
    };
    // Even a case without members needs its operator==: the variant can be compared only if all
    // its alternatives can. Two of these are equal whenever they meet.
    struct ResetTerminalFontSize {
        bool operator==(const ResetTerminalFontSize&) const = default;
    };
    struct ResetEditorFontSize {
        bool operator==(const ResetEditorFontSize&) const = default;
    };
    struct OpenGoToLine {
        bool operator==(const OpenGoToLine&) const = default;
    };
    // To the previous prompt mark, or the next one when `previous` is false.
    struct TerminalPromptJump {
        bool previous = false;
        bool operator==(const TerminalPromptJump&) const = default;
    };
    struct CopyLastCommandOutput {
        bool operator==(const CopyLastCommandOutput&) const = default;
    };
    struct OpenTerminalFind {
        bool operator==(const OpenTerminalFind&) const = default;
    };
    struct OpenActivePaneMenu {
        bool operator==(const OpenActivePaneMenu&) const = default;
    };
    struct FocusReturnHome {
        bool operator==(const FocusReturnHome&) const = default;
    };
    // Carries a direction and no workspace, so whoever handles it must remember how far the
    // switcher has moved. CommitWorkspaceSwitcher and CancelWorkspaceSwitcher, which end the
    // sequence, carry nothing either and rely on that same state.
    struct AdvanceWorkspaceSwitcher {
        bool reverse = false;
        bool operator==(const AdvanceWorkspaceSwitcher&) const = default;
    };
    struct CommitWorkspaceSwitcher {
        bool operator==(const CommitWorkspaceSwitcher&) const = default;
    };
    // Relative like the switcher's step: it names no tab, so its effect depends on the tab that is
    // current when it is handled.
    struct CycleEditorTab {
        bool reverse = false;
        bool operator==(const CycleEditorTab&) const = default;
    };
    struct NavigateBack {
        bool operator==(const NavigateBack&) const = default;
    };
    struct NavigateForward {
        bool operator==(const NavigateForward&) const = default;
    };
    // Names a direction but no surface, so the receiver has to work out which one is meant when
    // the command arrives. Its direction type is not the one the focus cases use.
    struct ResizeFocusedSurface {
        KavrelloResizeDirection direction = KavrelloResizeDirection::left;
        bool operator==(const ResizeFocusedSurface&) const = default;
    };
    struct FocusHighLevelHorizontal {
        KavrelloFocusDirection direction = KavrelloFocusDirection::left;
        bool operator==(const FocusHighLevelHorizontal&) const = default;
    };
    // Has the same payload type as FocusHighLevelHorizontal; only the case tells them apart, so
    // `left` in one never equals `left` in the other.
    struct Focus {
        KavrelloFocusDirection direction = KavrelloFocusDirection::left;
        bool operator==(const Focus&) const = default;
    };
    struct SelectRightWorkspacePanelTab {
        WorkspacePanelDomain::WorkspacePanelTab tab = WorkspacePanelDomain::WorkspacePanelTab::files;
        bool operator==(const SelectRightWorkspacePanelTab&) const = default;
    };
    // A right-panel command.
    struct WorkspacePanel {
        WorkspacePanelDomain::WorkspacePanelCommand command;
        bool operator==(const WorkspacePanel&) const = default;
    };
    // A zero-based position in the window's workspace list.
    struct FocusWorkspaceAreaAtIndex {
        int index = 0;
        bool operator==(const FocusWorkspaceAreaAtIndex&) const = default;
    };
    struct CreateWorkspaceArea {
        bool operator==(const CreateWorkspaceArea&) const = default;
    };
    struct OpenCommandPalette {
        CommandPaletteDomain::CommandPaletteMode mode = CommandPaletteDomain::CommandPaletteMode::all;
        bool operator==(const OpenCommandPalette&) const = default;
    };
    struct CloseActiveSurface {
        bool operator==(const CloseActiveSurface&) const = default;
    };
    // Wraps a whole layout command, so that set needs no cases of its own here. Within
    // KavrelloCommand the plain name Shell means this struct and hides a namespace of the same
    // name.
    struct Shell {
        ShellDomain::ShellLayoutCommand command;
        bool operator==(const Shell&) const = default;
    };
    struct SaveActiveDocument {
        bool operator==(const SaveActiveDocument&) const = default;
    };
    struct OpenFind {
        bool operator==(const OpenFind&) const = default;
    };
    struct ToggleShortcutsCheatSheet {
        bool operator==(const ToggleShortcutsCheatSheet&) const = default;
    };
    struct ToggleSessionHistory {
        bool operator==(const ToggleSessionHistory&) const = default;
    };
    // Names its target outright, where Focus gives only a direction to go from the present one.
    struct FocusTarget {
        KavrelloFocusTarget target;
        bool operator==(const FocusTarget&) const = default;
    };

    // Refers to the workspace by id, so it still means the same one after the list is reordered;
    // FocusWorkspaceAreaAtIndex refers to a place in the list. An id left unset is the null QUuid.
    struct FocusWorkspaceArea {
        QUuid id;
        bool operator==(const FocusWorkspaceArea&) const = default;
    };
    // The title travels as given; nothing here trims it or turns an empty one down.
    struct RenameWorkspaceArea {
        QUuid id;
        QString title;
        bool operator==(const RenameWorkspaceArea&) const = default;
    };
    struct CloseWorkspaceArea {
        QUuid id;
        bool operator==(const CloseWorkspaceArea&) const = default;
    };
    // Moves `id` before `beforeID`; to the end when there is none.
    struct MoveWorkspaceArea {
        QUuid id;
        // Having no neighbour is an empty optional, not a null QUuid: a null id would count as a
        // neighbour to look for, and description() prints nil only for the empty optional.
        std::optional<QUuid> beforeID;
        bool operator==(const MoveWorkspaceArea&) const = default;
    };
    // A folder opens as a terminal there, a file in the editor.
    struct OpenWorkspacePath {
        QUrl url;
        bool operator==(const OpenWorkspacePath&) const = default;
    };
    // Line and column start at 1, unlike the workspace index, which starts at 0. With only a URL
    // set, the command points at the first character of the file.
    struct OpenWorkspaceLocation {
        QUrl url;
        int line = 1;
        int column = 1;
        bool operator==(const OpenWorkspaceLocation&) const = default;
    };
    // Brings its own location, while OpenTerminal has no payload and leaves that choice to the
    // receiver.
    struct OpenTerminalAt {
        QUrl url;
        bool operator==(const OpenTerminalAt&) const = default;
    };
    struct OpenTerminal {
        bool operator==(const OpenTerminal&) const = default;
    };
    // `vertical` puts the new pane to the right, `horizontal` below.
    struct SplitTerminal {
        TerminalDomain::TerminalSplitAxis axis = TerminalDomain::TerminalSplitAxis::vertical;
        bool operator==(const SplitTerminal&) const = default;
    };
    struct MoveTerminal {
        TerminalDomain::TerminalMoveDirection direction = TerminalDomain::TerminalMoveDirection::up;
        bool operator==(const MoveTerminal&) const = default;
    };
    // Carries the pane's id, so it can name a pane other than the focused one. MoveTerminal has
    // only a direction, which leaves the pane to the receiver.
    struct MoveTerminalToNewTab {
        TerminalDomain::TerminalPaneID paneID;
        bool operator==(const MoveTerminalToNewTab&) const = default;
    };
    struct MoveTerminalToNewWindow {
        TerminalDomain::TerminalPaneID paneID;
        bool operator==(const MoveTerminalToNewWindow&) const = default;
    };
    // A comparison of two texts (one file's diff) shown in the editor.
    struct OpenComparison {
        EditorDomain::EditorComparisonDocument document;
        // False when the user moved the keyboard elsewhere while the diff was loading.
        bool takesKeyboard = true;
        // `takesKeyboard` counts here: the same document with and without it makes two unequal
        // commands, though their description() is the same.
        bool operator==(const OpenComparison&) const = default;
    };
    // Several comparisons shown together; one with the id of a shown bundle takes its place.
    struct OpenComparisonBundle {
        EditorDomain::EditorComparisonBundle bundle;
        // Asks the bundle's source for it again (a review's Reload); it comes back refreshing.
        std::shared_ptr<const std::function<void()>> reload;
        // The review kept under the bundle's id takes it; no tab is opened or brought forward.
        bool refreshes = false;
        // `reload` compares by pointer, not by what it does: copies of one command are equal, but
        // two commands with separately made callbacks are not, even for the same bundle. The
        // pointer is also what makes this default possible, as one std::function can't be compared
        // with another. It is null unless set, so test it before calling.
        bool operator==(const OpenComparisonBundle&) const = default;
    };
    struct RevealComparisonSection {
        QString path;
        bool operator==(const RevealComparisonSection&) const = default;
    };
    // This case and the next two report on a pane and carry its id, so the receiver need not
    // assume that the focused pane is meant.
    struct TerminalWorkingDirectoryChanged {
        TerminalDomain::TerminalPaneID paneID;
        QUrl url;
        bool operator==(const TerminalWorkingDirectoryChanged&) const = default;
    };
    // Only the pane is named; no exit status travels with it.
    struct TerminalExited {
        TerminalDomain::TerminalPaneID paneID;
        bool operator==(const TerminalExited&) const = default;
    };
    struct TerminalTitleChanged {
        TerminalDomain::TerminalPaneID paneID;
        QString title;
        bool operator==(const TerminalTitleChanged&) const = default;
    };
    // Goes to one entry by its id, where NavigateBack and NavigateForward carry nothing and depend
    // on the receiver's present position.
    struct NavigateToHistory {
        QString locationID;
        bool operator==(const NavigateToHistory&) const = default;
    };
    // Has the same name as the type it wraps. Inside this struct the plain name would mean the
    // struct itself, so the member's type must keep its namespace.
    struct CommandPaletteAction {
        CommandPaletteDomain::CommandPaletteAction action;
        bool operator==(const CommandPaletteAction&) const = default;
    };
    struct SplitEditorRight {
        bool operator==(const SplitEditorRight&) const = default;
    };
    struct SplitEditorDown {
        bool operator==(const SplitEditorDown&) const = default;
    };
    struct CloseFind {
        bool operator==(const CloseFind&) const = default;
    };
    struct CancelWorkspaceSwitcher {
        bool operator==(const CancelWorkspaceSwitcher&) const = default;
    };
    struct RestoreFocusAfterModalDismiss {
        bool operator==(const RestoreFocusAfterModalDismiss&) const = default;
    };

    using Value = std::variant<AdjustTerminalFontSize, AdjustEditorFontSize, ResetTerminalFontSize, ResetEditorFontSize,
        OpenGoToLine, TerminalPromptJump, CopyLastCommandOutput, OpenTerminalFind, OpenActivePaneMenu, FocusReturnHome,
        AdvanceWorkspaceSwitcher, CommitWorkspaceSwitcher, CycleEditorTab, NavigateBack, NavigateForward,
        ResizeFocusedSurface, FocusHighLevelHorizontal, Focus, SelectRightWorkspacePanelTab, WorkspacePanel,
        FocusWorkspaceAreaAtIndex,
        CreateWorkspaceArea, OpenCommandPalette, CloseActiveSurface, Shell, SaveActiveDocument, OpenFind,
        ToggleShortcutsCheatSheet, ToggleSessionHistory, FocusTarget, FocusWorkspaceArea, RenameWorkspaceArea,
        CloseWorkspaceArea, MoveWorkspaceArea, OpenWorkspacePath, OpenWorkspaceLocation, OpenTerminalAt, OpenTerminal,
        SplitTerminal, MoveTerminal, MoveTerminalToNewTab, MoveTerminalToNewWindow, OpenComparison, OpenComparisonBundle, RevealComparisonSection,
        TerminalWorkingDirectoryChanged, TerminalExited, TerminalTitleChanged, NavigateToHistory, CommandPaletteAction,
        SplitEditorRight, SplitEditorDown, CloseFind, CancelWorkspaceSwitcher, RestoreFocusAfterModalDismiss>;

    // Holds exactly the case the command was made from. There is no default constructor, so a
    // command can't be created without choosing a case.
    Value value;

    // Not explicit on purpose of use: KavrelloCommand::OpenFind {} can be passed wherever a
    // KavrelloCommand is expected. The constraint limits it to types from which Value can be
    // built, so other types are turned down at the call and not deep inside the variant.
    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    KavrelloCommand(Case command)
        : value(std::move(command))
    {
    }

    // Gives null when another case is held, so a handler can test and read in one step: on a
    // CloseFind command, as<OpenFind>() is null. The pointer leads into this command and ends with
    // it, so don't keep one taken from a temporary or use it after `value` is assigned. Asking for
    // a type that isn't in Value doesn't compile.
    template <typename Case>
    const Case* as() const
    {
        return std::get_if<Case>(&value);
    }

    // Same case and equal payloads.
    bool operator==(const KavrelloCommand&) const = default;

    // The case and its payload as text, as in "adjustTerminalFontSize(1)",
    // "terminalPromptJump(previous: true)" or "openFind": for traces.
    QString description() const;
};

} // namespace Kavrello
