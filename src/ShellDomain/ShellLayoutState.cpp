/*
 * Converts the window layout to JSON and back, with a pair of helpers for each panel type. Writing
 * nests one object per panel inside the layout object; reading mirrors that through keyed decoders
 * whose finish call yields the result. The key strings on both sides must stay the same, or stored
 * layouts no longer load.
 */
#include "ShellDomain/ShellLayoutState.h"

#include "DomainCoding/KeyedDecoder.h"

using namespace Qt::Literals::StringLiterals;
using DomainCoding::Decoded;
using DomainCoding::KeyedDecoder;

namespace ShellDomain {

namespace {

QJsonObject sidePanelJson(const ShellSidePanelState& panel)
{
    QJsonObject json { { u"isVisible"_s, panel.isVisible }, { u"width"_s, panel.width } };
    // An absent role leaves out the key instead of writing null, matching the optional read in
    // decodeSidePanel.
    if (panel.activeRole)
        json.insert(u"activeRole", *panel.activeRole);
    return json;
}

QJsonObject bottomPanelJson(const ShellBottomPanelState& panel)
{
    QJsonObject json { { u"isVisible"_s, panel.isVisible }, { u"height"_s, panel.height } };
    if (panel.activeKind)
        json.insert(u"activeKind", *panel.activeKind);
    return json;
}

Decoded<ShellSidePanelState> decodeSidePanel(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    // Default construction followed by assignment bypasses the clamping constructor, so a stored
    // width of 600 stays 600.
    ShellSidePanelState panel;
    panel.isVisible = in.boolean(u"isVisible");
    panel.width = in.number(u"width");
    panel.activeRole = in.optionalString(u"activeRole");
    return in.finish(std::move(panel));
}

Decoded<ShellBottomPanelState> decodeBottomPanel(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    ShellBottomPanelState panel;
    panel.isVisible = in.boolean(u"isVisible");
    // Assigned directly for the same reason as the side panel's width.
    panel.height = in.number(u"height");
    panel.activeKind = in.optionalString(u"activeKind");
    return in.finish(std::move(panel));
}

} // namespace

QJsonObject ShellLayoutState::toJson() const
{
    return {
        { u"leftPanel"_s, sidePanelJson(leftPanel) },
        { u"rightPanel"_s, sidePanelJson(rightPanel) },
        { u"bottomPanel"_s, bottomPanelJson(bottomPanel) },
        { u"isStatusBarVisible"_s, isStatusBarVisible },
    };
}

Decoded<ShellLayoutState> ShellLayoutState::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    ShellLayoutState state;
    // The helper is handed to the decoder, which runs it on the nested value under this key.
    state.leftPanel = in.decode<ShellSidePanelState>(u"leftPanel", decodeSidePanel);
    state.rightPanel = in.decode<ShellSidePanelState>(u"rightPanel", decodeSidePanel);
    state.bottomPanel = in.decode<ShellBottomPanelState>(u"bottomPanel", decodeBottomPanel);
    state.isStatusBarVisible = in.boolean(u"isStatusBarVisible");
    return in.finish(std::move(state));
}

} // namespace ShellDomain
