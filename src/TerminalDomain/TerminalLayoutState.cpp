/*
 * Turns a terminal layout into JSON and back, and mends one whose tree, pane records and focus
 * disagree. Reading decodes the three members first, then repairs the result, so a layout whose
 * parts merely contradict each other still loads, while a decoding error makes the read fail.
 * Writing follows the tree, because the hash gives no stable order. The repair's steps build on
 * one another: record ids, then leaves, then records without a leaf, and the focus last.
 */
#include "TerminalDomain/TerminalLayoutState.h"

#include "DomainCoding/KeyedDecoder.h"

#include <QJsonArray>
#include <QLoggingCategory>
#include <QSet>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTerminalLayout, "tolva.terminalLayout", QtWarningMsg)

using namespace Qt::Literals::StringLiterals;
using DomainCoding::Decoded;
using DomainCoding::DecodingError;

namespace TerminalDomain {

namespace {

// Reads the flat array [id, pane, id, pane, ...] that toJson writes. The first element that fails
// to decode ends the read with its error, so no partial table comes back.
Decoded<QHash<TerminalPaneID, TerminalPane>> decodePanes(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    if (value.isNull())
        return std::unexpected(DecodingError::valueNotFound(codingPath.toList(), u"Array"));
    if (!value.isArray())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"Array", value));
    const QJsonArray pairs = value.toArray();
    // Five elements would leave the last identifier without a pane, and the loop below, which
    // reads i + 1, would step past the end.
    if (pairs.size() % 2 != 0) {
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(),
            QStringLiteral("Expected collection of key-value pairs; encountered odd-length array instead.")));
    }
    QHash<TerminalPaneID, TerminalPane> panes;
    for (qsizetype i = 0; i < pairs.size(); i += 2) {
        // The path takes the index in the flat array, so an error inside the second pane points at
        // element 3.
        auto key = DomainCoding::decodeString(pairs[i], DomainCoding::CodingPath(codingPath, i));
        if (!key)
            return std::unexpected(key.error());
        auto pane = TerminalPane::fromJson(pairs[i + 1], DomainCoding::CodingPath(codingPath, i + 1));
        if (!pane)
            return std::unexpected(pane.error());
        // A key given twice: the later pair wins.
        panes.insert(TerminalPaneID(*key), std::move(*pane));
    }
    return panes;
}

} // namespace

QJsonObject TerminalLayoutState::toJson() const
{
    QJsonArray pairs;
    QSet<TerminalPaneID> written;
    const auto write = [&](const TerminalPaneID& id, const TerminalPane& pane) {
        pairs.append(id.rawValue);
        pairs.append(pane.toJson());
        written.insert(id);
    };
    if (root) {
        for (const TerminalPaneID& id : root->paneIDs()) {
            // The state may not have been repaired: a leaf without a record is skipped, and an
            // identifier on two leaves is written once.
            const auto record = panes.constFind(id);
            if (record != panes.cend() && !written.contains(id))
                write(id, *record);
        }
    }
    // Only keys of `panes` get into `written`, so equal sizes mean that no record is left over.
    if (written.size() != panes.size()) {
        QList<TerminalPaneID> rest;
        for (auto it = panes.cbegin(); it != panes.cend(); ++it) {
            if (!written.contains(it.key()))
                rest.append(it.key());
        }
        std::sort(rest.begin(), rest.end());
        for (const TerminalPaneID& id : rest)
            write(id, panes[id]);
    }

    QJsonObject json;
    if (root)
        json.insert(u"root", root->toJson());
    json.insert(u"panes", pairs);
    if (focusedPaneID)
        json.insert(u"focusedPaneID", focusedPaneID->rawValue);
    return json;
}

Decoded<TerminalLayoutState> TerminalLayoutState::fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    TerminalLayoutState state;
    state.root = in.decodeIfPresent<TerminalLayoutNode>(u"root", TerminalLayoutNode::fromJson);
    state.panes = in.decode<QHash<TerminalPaneID, TerminalPane>>(u"panes", decodePanes);
    state.focusedPaneID = in.decodeIfPresent<TerminalPaneID>(u"focusedPaneID", TerminalPaneID::fromJson);
    // One check covers the three reads above, and it comes before the repair so that only a fully
    // decoded state is repaired and logged.
    if (in.failed())
        return std::unexpected(in.error());
    for (const QString& repair : state.repairInvariants())
        qCWarning(lcTerminalLayout).noquote() << "Stored terminal layout repaired:" << repair;
    return state;
}

QStringList TerminalLayoutState::repairInvariants()
{
    QStringList repairs;
    // The key wins over the record's own id because the leaves and the focus are looked up by key.
    for (auto it = panes.begin(); it != panes.end(); ++it) {
        if (it->id != it.key()) {
            repairs.append(QStringLiteral("the record under \"%1\" named itself \"%2\"; it takes \"%1\" as its id")
                               .arg(it.key().rawValue, it->id.rawValue));
            it->id = it.key();
        }
    }

    QSet<TerminalPaneID> placed;
    if (root) {
        // With records for A and B and the leaves A, B, A, C, the second A and C go, and `placed`
        // ends as A and B.
        root = root->filteringLeaves([&](const TerminalPaneID& id) {
            if (placed.contains(id)) {
                repairs.append(QStringLiteral("pane \"%1\" was on more than one leaf; its later leaf is removed").arg(id.rawValue));
                return false;
            }
            if (!panes.contains(id)) {
                repairs.append(QStringLiteral("leaf \"%1\" had no pane record; it is removed").arg(id.rawValue));
                return false;
            }
            placed.insert(id);
            return true;
        });
    }

    QList<TerminalPaneID> unplaced;
    // Removing from the hash inside this loop would invalidate its iterator, so the keys are
    // collected first; sorting them gives the repair lines a fixed order.
    for (auto it = panes.cbegin(); it != panes.cend(); ++it) {
        if (!placed.contains(it.key()))
            unplaced.append(it.key());
    }
    std::sort(unplaced.begin(), unplaced.end());
    for (const TerminalPaneID& id : unplaced) {
        repairs.append(QStringLiteral("the record of \"%1\" had no leaf in the tree; it is dropped").arg(id.rawValue));
        panes.remove(id);
    }

    // Must run last, since the steps above may have dropped the focused pane. An absent focus
    // stays absent. Without a tree all records are gone by now, so the focus becomes absent too.
    if (focusedPaneID && !panes.contains(*focusedPaneID)) {
        std::optional<TerminalPaneID> first;
        if (root)
            first = root->firstPaneID();
        repairs.append(QStringLiteral("the focus named \"%1\", which is no pane; it moves to %2")
                           .arg(focusedPaneID->rawValue, first ? u"\"%1\""_s.arg(first->rawValue) : u"no pane"_s));
        focusedPaneID = first;
    }
    return repairs;
}

} // namespace TerminalDomain
