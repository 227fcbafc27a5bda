#include "Kavrello/Commands/KavrelloCommand.h"

namespace Kavrello {

namespace {

template <typename... Functions>
struct Overloaded : Functions... {
    using Functions::operator()...;
};
template <typename... Functions>
Overloaded(Functions...) -> Overloaded<Functions...>;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString optionalText(const std::optional<QString>& value)
{
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("nil");
}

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

QString KavrelloCommand::description() const
{
    using C = KavrelloCommand;
    const auto withPayload = [](const char* name, const QString& payload) {
        return QStringLiteral("%1(%2)").arg(QLatin1String(name), payload);
    };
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
                      },
        value);
}

} // namespace Kavrello
