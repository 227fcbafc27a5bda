/*
 * Turns a workspace and its preferred focus into JSON for the stored session and back, and keeps
 * split ratios within bounds. Reading goes through a KeyedDecoder: fields are pulled one after
 * another as plain values, and finish then yields either the assembled value or an error. A focus
 * is stored as an object whose key names the case, with the pane id nested inside for a terminal
 * pane.
 */
#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"

#include "DomainCoding/KeyedDecoder.h"
#include "TerminalDomain/StandardizedUrl.h"

#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace Kavrello {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;
using Focus = KavrelloWorkspacePreferredFocus;

} // namespace

double clampedSplitRatio(double ratio)
{
    // NaN needs its own branch: comparisons with it are false, so the min and max below would turn
    // it into 0.85. Other values go through them: 1.2 becomes 0.85, 0.05 becomes 0.15 and 0.4
    // stays.
    if (std::isnan(ratio))
        return 0.15;
    return std::max(0.15, std::min(0.85, ratio));
}

QString uuidText(const QUuid& id)
{
    return DomainCoding::encodeUuid(id);
}

QJsonObject preferredFocusToJson(const Focus& focus)
{
    switch (focus.kind()) {
    case Focus::Kind::terminalPane:
        return { { u"terminalPane"_s, QJsonObject { { u"_0"_s, focus.paneID()->rawValue } } } };
    case Focus::Kind::editorPanel:
        return { { u"editorPanel"_s, QJsonObject {} } };
    case Focus::Kind::leftPanel:
        return { { u"leftPanel"_s, QJsonObject {} } };
    case Focus::Kind::rightPanel:
        return { { u"rightPanel"_s, QJsonObject {} } };
    }
    // Reached only if the kind holds a value outside the enum. With no default label in the
    // switch, a compiler can warn when a new kind is added and not handled here.
    return {};
}

Decoded<Focus> preferredFocusFromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    if (in.failed())
        return std::unexpected(in.error());
    // The order is tied to the switch below, which works on the index into this list. A new case
    // has to take the same position in both, or a stored focus is read as another one.
    static constexpr std::initializer_list<QStringView> names { u"terminalPane", u"editorPanel", u"leftPanel", u"rightPanel" };
    const auto index = DomainCoding::decodeCaseIndex(in.object(), names, codingPath);
    if (!index)
        return std::unexpected(index.error());
    const QStringView name = *(names.begin() + *index);
    const CodingPath path(codingPath, name);
    DomainCoding::KeyedDecoder inner(in.object().value(name), path);
    switch (*index) {
    case 0: {
        TerminalDomain::TerminalPaneID id = inner.decode<TerminalDomain::TerminalPaneID>(u"_0", TerminalDomain::TerminalPaneID::fromJson);
        return inner.finish(Focus::terminalPane(std::move(id)));
    }
    case 1:
        return inner.finish(Focus::editorPanel());
    case 2:
        return inner.finish(Focus::leftPanel());
    default:
        return inner.finish(Focus::rightPanel());
    }
}

QJsonObject KavrelloWorkspaceArea::toJson() const
{
    QJsonObject object {
        { u"id"_s, uuidText(id) },
        { u"title"_s, title },
        { u"rootURL"_s, DomainCoding::encodeUrl(rootURL) },
        { u"terminalLayout"_s, terminalLayout.toJson() },
        { u"navigationSnapshot"_s, navigationSnapshot.toJson() },
        { u"isEditorAreaVisible"_s, isEditorAreaVisible },
        { u"mainEditorTerminalSplitRatio"_s, mainEditorTerminalSplitRatio },
    };
    // An absent focus leaves the key out, which decodeIfPresent reads back as no focus.
    if (preferredFocus)
        object.insert(u"preferredFocus"_s, preferredFocusToJson(*preferredFocus));
    // Leaving the key out stands for false, the value fromJson falls back to.
    if (isTitleManual)
        object.insert(u"isTitleManual"_s, true);
    return object;
}

Decoded<KavrelloWorkspaceArea> KavrelloWorkspaceArea::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    KavrelloWorkspaceArea area;
    area.id = in.decode<QUuid>(u"id", decodeUuid);
    area.title = in.string(u"title");
    area.isTitleManual = in.decodeIfPresent<bool>(u"isTitleManual", DomainCoding::decodeBool).value_or(false);
    area.rootURL = TerminalDomain::standardizedUrl(in.url(u"rootURL"));
    area.terminalLayout = in.decode<TerminalDomain::TerminalLayoutState>(u"terminalLayout", TerminalDomain::TerminalLayoutState::fromJson);
    area.isEditorAreaVisible = in.boolean(u"isEditorAreaVisible");
    area.mainEditorTerminalSplitRatio
        = clampedSplitRatio(in.decodeIfPresent<double>(u"mainEditorTerminalSplitRatio", DomainCoding::decodeDouble).value_or(0.5));
    area.preferredFocus = in.decodeIfPresent<Focus>(u"preferredFocus", preferredFocusFromJson);
    return in.finish(std::move(area));
}

} // namespace Kavrello
