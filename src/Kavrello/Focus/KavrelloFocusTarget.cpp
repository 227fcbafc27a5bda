/*
 * Gives a focus target a readable name: a terminal pane includes its raw id, so id abc gives
 * terminalPane(abc), while the other kinds give a fixed word.
 */
#include "Kavrello/Focus/KavrelloFocusTarget.h"

namespace Kavrello {

QString KavrelloFocusTarget::description() const
{
    switch (kind_) {
    case Kind::terminalPane:
        return QStringLiteral("terminalPane(%1)").arg(paneID_.rawValue);
    case Kind::leftPanel:
        return QStringLiteral("leftPanel");
    case Kind::editorPanel:
        return QStringLiteral("editorPanel");
    case Kind::rightPanel:
        return QStringLiteral("rightPanel");
    case Kind::commandPalette:
        return QStringLiteral("commandPalette");
    }
    return {};
}

} // namespace Kavrello
