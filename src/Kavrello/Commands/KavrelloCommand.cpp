/*
 * Turns a command into one line of text: the name of its case, followed by its payload in brackets
 * when there is one to show. description() visits the variant, and the small helpers settle how
 * booleans, optionals, ids and URLs are spelled. Commands nested inside a command are spelled by
 * shellDescription(), actionText() or their own description(). No state is kept and the command
 * isn't changed. Part of some payloads is left out, so the text can't stand in for operator== or
 * be turned back into a command.
 */
#include "Kavrello/Commands/KavrelloCommand.h"
#include "Common/Overloaded.h"

#include "DomainCoding/RawValues.h"

namespace Kavrello {

namespace {

using Common::Overloaded;

// Spelled out by hand because arg() has no true/false form for a bool; it would be taken as a
// number.
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The quotes tell the cases apart: no value gives nil, an empty string gives "" and the text nil
// gives "nil".
QString optionalText(const std::optional<QString>& value)
{
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("nil");
}

// Marks where a text begins and ends, so an empty one or one with spaces stays visible. Quotes
// inside the text are left as they are: the result is meant for reading, not for parsing.
QString quoted(const QString& text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

// QUuid's own form is lower case with braces, so {3f2a...} becomes 3F2A... here. A search through
// traces has to use the upper-case form without braces.
QString uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString urlText(const QUrl& url)
{
    return url.toString();
}

// Spells the palette action that CommandPaletteAction carries, so the full text nests:
// commandPaletteAction(openFile(path: "a.txt")). For a palette command only the invocation's id is
// shown. A new kind of action needs a lambda here, or the visit doesn't compile.
QString actionText(const CommandPaletteDomain::CommandPaletteAction& action)
{
    using A = CommandPaletteDomain::CommandPaletteAction;
    return std::visit(Overloaded {
                          [](const A::OpenFile& a) { return QStringLiteral("openFile(path: %1)").arg(quoted(a.path)); },
                          [](const A::OpenLocation& a) {
                              return QStringLiteral("openLocation(path: %1, line: %2, column: %3)").arg(quoted(a.path)).arg(a.line).arg(a.column);
                          },
                          [](const A::RunCommand& a) { return QStringLiteral("runCommand(%1)").arg(a.invocation.id.rawValue); },
                      },
        action.value);
}

// Spells the layout command inside a Shell case; description() puts "shell(...)" around it, as in
// shell(setLeftPanelVisible(true)). The set commands show the wanted state, while the toggles have
// no payload and so don't tell which state results. Roles and kinds are optional, and an absent
// one reads as nil: setLeftPanelRole(nil).
QString shellDescription(const ShellDomain::ShellLayoutCommand& command)
{
    using C = ShellDomain::ShellLayoutCommand;
    return std::visit(Overloaded {
                          [](const C::SetLeftPanelVisible& c) { return QStringLiteral("setLeftPanelVisible(%1)").arg(boolText(c.visible)); },
                          [](const C::SetRightPanelVisible& c) { return QStringLiteral("setRightPanelVisible(%1)").arg(boolText(c.visible)); },
                          [](const C::SetBottomPanelVisible& c) { return QStringLiteral("setBottomPanelVisible(%1)").arg(boolText(c.visible)); },
                          [](const C::ResizeLeftPanel& c) { return QStringLiteral("resizeLeftPanel(%1)").arg(c.width); },
                          [](const C::ResizeRightPanel& c) { return QStringLiteral("resizeRightPanel(%1)").arg(c.width); },
                          [](const C::ResizeBottomPanel& c) { return QStringLiteral("resizeBottomPanel(%1)").arg(c.height); },
                          [](const C::SetLeftPanelRole& c) { return QStringLiteral("setLeftPanelRole(%1)").arg(optionalText(c.role)); },
                          [](const C::SetRightPanelRole& c) { return QStringLiteral("setRightPanelRole(%1)").arg(optionalText(c.role)); },
                          [](const C::SetBottomPanelKind& c) { return QStringLiteral("setBottomPanelKind(%1)").arg(optionalText(c.kind)); },
                          [](const C::SetStatusBarVisible& c) { return QStringLiteral("setStatusBarVisible(%1)").arg(boolText(c.visible)); },
                          [](const C::ToggleLeftPanel&) { return QStringLiteral("toggleLeftPanel"); },
                          [](const C::ToggleRightPanel&) { return QStringLiteral("toggleRightPanel"); },
                          [](const C::ToggleBottomPanel&) { return QStringLiteral("toggleBottomPanel"); },
                      },
        command.value);
}

} // namespace

// Has one lambda for each alternative of Value, and std::visit picks the one for the case held.
// The lambdas must agree on QString as their return type, since a visit has a single result type.
// The names are written by hand, so renaming a case in the header leaves its text here as it was.
QString KavrelloCommand::description() const
{
    using C = KavrelloCommand;
    // Joins name and payload in the common form: "focusWorkspaceAreaAtIndex" and "2" give
    // focusWorkspaceAreaAtIndex(2). Both go to one arg() call, which replaces the two places in a
    // single pass, so a %1 or %2 within the payload stays as it is. The name is read as Latin-1,
    // which suits the plain identifiers passed below.
    const auto withPayload = [](const char* name, const QString& payload) {
        return QStringLiteral("%1(%2)").arg(QLatin1String(name), payload);
    };
    // There is no catch-all lambda, so a case added to Value without one here stops the build
    // instead of going untraced. Lambdas that call withPayload capture it by reference, which
    // holds because the visit ends before this function returns.
    return std::visit(Overloaded {
                          [&](const C::AdjustTerminalFontSize& c) { return withPayload("adjustTerminalFontSize", QString::number(c.step)); },
                          [&](const C::AdjustEditorFontSize& c) { return withPayload("adjustEditorFontSize", QString::number(c.step)); },
                          [](const C::ResetTerminalFontSize&) { return QStringLiteral("resetTerminalFontSize"); },
                          [](const C::ResetEditorFontSize&) { return QStringLiteral("resetEditorFontSize"); },
                          [](const C::OpenGoToLine&) { return QStringLiteral("openGoToLine"); },
                          [&](const C::TerminalPromptJump& c) { return withPayload("terminalPromptJump", "previous: " + boolText(c.previous)); },
                          [](const C::CopyLastCommandOutput&) { return QStringLiteral("copyLastCommandOutput"); },
                          [](const C::OpenTerminalFind&) { return QStringLiteral("openTerminalFind"); },
                          [](const C::OpenActivePaneMenu&) { return QStringLiteral("openActivePaneMenu"); },
                          [](const C::FocusReturnHome&) { return QStringLiteral("focusReturnHome"); },
                          [&](const C::AdvanceWorkspaceSwitcher& c) { return withPayload("advanceWorkspaceSwitcher", "reverse: " + boolText(c.reverse)); },
                          [](const C::CommitWorkspaceSwitcher&) { return QStringLiteral("commitWorkspaceSwitcher"); },
                          [&](const C::CycleEditorTab& c) { return withPayload("cycleEditorTab", "reverse: " + boolText(c.reverse)); },
                          [](const C::NavigateBack&) { return QStringLiteral("navigateBack"); },
                          [](const C::NavigateForward&) { return QStringLiteral("navigateForward"); },
                          [&](const C::ResizeFocusedSurface& c) { return withPayload("resizeFocusedSurface", rawValue(c.direction)); },
                          [&](const C::FocusHighLevelHorizontal& c) { return withPayload("focusHighLevelHorizontal", caseName(c.direction)); },
                          [&](const C::Focus& c) { return withPayload("focus", caseName(c.direction)); },
                          [&](const C::SelectRightWorkspacePanelTab& c) { return withPayload("selectRightWorkspacePanelTab", rawValue(c.tab)); },
                          [&](const C::WorkspacePanel& c) { return withPayload("workspacePanel", c.command.description()); },
                          [&](const C::FocusWorkspaceAreaAtIndex& c) { return withPayload("focusWorkspaceAreaAtIndex", QString::number(c.index)); },
                          [](const C::CreateWorkspaceArea&) { return QStringLiteral("createWorkspaceArea"); },
                          [&](const C::OpenCommandPalette& c) { return withPayload("openCommandPalette", rawValue(c.mode)); },
                          [](const C::CloseActiveSurface&) { return QStringLiteral("closeActiveSurface"); },
                          [&](const C::Shell& c) { return withPayload("shell", shellDescription(c.command)); },
                          [](const C::SaveActiveDocument&) { return QStringLiteral("saveActiveDocument"); },
                          [](const C::OpenFind&) { return QStringLiteral("openFind"); },
                          [](const C::ToggleShortcutsCheatSheet&) { return QStringLiteral("toggleShortcutsCheatSheet"); },
                          [](const C::ToggleSessionHistory&) { return QStringLiteral("toggleSessionHistory"); },
                          [&](const C::FocusTarget& c) { return withPayload("focusTarget", c.target.description()); },
                          [&](const C::FocusWorkspaceArea& c) { return withPayload("focusWorkspaceArea", uuidText(c.id)); },
                          [&](const C::RenameWorkspaceArea& c) {
                              // The id is bare and the title quoted, so an empty title still
                              // shows, as "" after the comma.
                              return withPayload("renameWorkspaceArea", uuidText(c.id) + ", " + quoted(c.title));
                          },
                          [&](const C::CloseWorkspaceArea& c) { return withPayload("closeWorkspaceArea", uuidText(c.id)); },
                          [&](const C::MoveWorkspaceArea& c) {
                              // optionalText() takes an optional string, not an optional QUuid, so
                              // the absent case is spelled here. "beforeID: nil" is the move to
                              // the end of the list.
                              return withPayload("moveWorkspaceArea",
                                  "id: " + uuidText(c.id) + ", beforeID: " + (c.beforeID ? uuidText(*c.beforeID) : QStringLiteral("nil")));
                          },
                          [&](const C::OpenWorkspacePath& c) { return withPayload("openWorkspacePath", urlText(c.url)); },
                          [&](const C::OpenWorkspaceLocation& c) {
                              return withPayload("openWorkspaceLocation",
                                  QStringLiteral("%1, line: %2, column: %3").arg(urlText(c.url)).arg(c.line).arg(c.column));
                          },
                          [&](const C::OpenTerminalAt& c) { return withPayload("openTerminalAt", urlText(c.url)); },
                          [&](const C::OpenComparison& c) { return withPayload("openComparison", c.document.id); },
                          [&](const C::OpenComparisonBundle& c) {
                              // Gives the bundle's id and the number of documents instead of their
                              // contents. `reload` and `refreshes` aren't shown, so a refresh and
                              // a plain opening of the same bundle read alike in a trace.
                              // OpenComparison above likewise shows just the document's id and not
                              // `takesKeyboard`.
                              return withPayload("openComparisonBundle", QStringLiteral("%1, documents: %2").arg(c.bundle.id).arg(c.bundle.documents.size()));
                          },
                          [](const C::OpenTerminal&) { return QStringLiteral("openTerminal"); },
                          [&](const C::SplitTerminal& c) { return withPayload("splitTerminal", DomainCoding::rawValue(c.axis)); },
                          [&](const C::MoveTerminal& c) { return withPayload("moveTerminal", DomainCoding::rawValue(c.direction)); },
                          [&](const C::MoveTerminalToNewTab& c) { return withPayload("moveTerminalToNewTab", c.paneID.rawValue); },
                          [&](const C::MoveTerminalToNewWindow& c) { return withPayload("moveTerminalToNewWindow", c.paneID.rawValue); },
                          [&](const C::RevealComparisonSection& c) { return withPayload("revealComparisonSection", "path: " + quoted(c.path)); },
                          [&](const C::TerminalWorkingDirectoryChanged& c) {
                              // The pane's id comes first here, as in the exit and title cases
                              // below, so the reports of one pane can be followed through a trace
                              // by that id.
                              return withPayload("terminalWorkingDirectoryChanged", c.paneID.rawValue + ", " + urlText(c.url));
                          },
                          [&](const C::TerminalExited& c) { return withPayload("terminalExited", c.paneID.rawValue); },
                          [&](const C::TerminalTitleChanged& c) {
                              // Quoted because a title is free text that may hold commas or
                              // spaces; the id before it is not.
                              return withPayload("terminalTitleChanged", c.paneID.rawValue + ", " + quoted(c.title));
                          },
                          [&](const C::NavigateToHistory& c) { return withPayload("navigateToHistory", "locationID: " + quoted(c.locationID)); },
                          [&](const C::CommandPaletteAction& c) { return withPayload("commandPaletteAction", actionText(c.action)); },
                          [](const C::SplitEditorRight&) { return QStringLiteral("splitEditorRight"); },
                          [](const C::SplitEditorDown&) { return QStringLiteral("splitEditorDown"); },
                          [](const C::CloseFind&) { return QStringLiteral("closeFind"); },
                          [](const C::CancelWorkspaceSwitcher&) { return QStringLiteral("cancelWorkspaceSwitcher"); },
                          [](const C::RestoreFocusAfterModalDismiss&) { return QStringLiteral("restoreFocusAfterModalDismiss"); },
                      },
        value);
}

} // namespace Kavrello
