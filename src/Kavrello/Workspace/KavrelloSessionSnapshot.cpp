/*
 * Turns a window's session into indented JSON and back. `decoded` parses the bytes and reads the
 * keys `encoded` wrote through a `KeyedDecoder`, handing nested parts to helpers that pass on an
 * error with the path where it arose. The result is a whole snapshot or an error, not a part of
 * one. Two further functions look into the editor states, which are otherwise kept as raw JSON.
 */
#include "Kavrello/Workspace/KavrelloSessionSnapshot.h"

#include "DomainCoding/KeyedDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

using namespace Qt::Literals::StringLiterals;

namespace Kavrello {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;
using DomainCoding::DecodingError;

Decoded<QDateTime> decodeDate(const QJsonValue& value, const CodingPath& codingPath)
{
    auto text = DomainCoding::decodeString(value, codingPath);
    if (!text)
        return std::unexpected(text.error());
    // A time with an offset is brought to UTC: 12:00:00+02:00 becomes 10:00:00Z. Qt takes text
    // without one as local time; `encoded` writes UTC, so its files do not depend on the machine's
    // zone.
    QDateTime date = QDateTime::fromString(*text, Qt::ISODate);
    if (!date.isValid())
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(), QStringLiteral("Expected date string to be ISO8601-formatted.")));
    return date.toUTC();
}

Decoded<QList<KavrelloWorkspaceArea>> decodeAreas(const QJsonValue& value, const CodingPath& codingPath)
{
    if (!value.isArray())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"Array<KavrelloWorkspaceArea>", value));
    const QJsonArray array = value.toArray();
    QList<KavrelloWorkspaceArea> areas;
    areas.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        // One bad area fails the whole list, with its index in the error's path.
        auto area = KavrelloWorkspaceArea::fromJson(array.at(i), CodingPath(codingPath, i));
        if (!area)
            return std::unexpected(area.error());
        areas.append(std::move(*area));
    }
    return areas;
}

// Takes two shapes: an object keyed by id, and the flat list that `encoded` writes, id and state
// in turn. The states are not inspected. An id that appears twice in the list keeps its last
// state.
Decoded<QMap<QUuid, QJsonValue>> decodeEditorStates(const QJsonValue& value, const CodingPath& codingPath)
{
    QMap<QUuid, QJsonValue> states;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            const QString key = it.key();
            auto id = decodeUuid(key, CodingPath(codingPath, key));
            if (!id)
                return std::unexpected(id.error());
            states.insert(*id, it.value());
        }
        return states;
    }
    if (!value.isArray())
        return std::unexpected(DecodingError::typeMismatch(codingPath.toList(), u"Dictionary<UUID, EditorWindowState>", value));
    const QJsonArray array = value.toArray();
    // Pairs need an even length: [A, s1, B, s2] is read at i = 0 and i = 2, while three elements
    // would leave the last id without a state.
    if (array.size() % 2 != 0)
        return std::unexpected(DecodingError::dataCorrupted(codingPath.toList(), QStringLiteral("Expected collection of key-value pairs; encountered odd-length array instead.")));
    for (qsizetype i = 0; i < array.size(); i += 2) {
        auto id = decodeUuid(array.at(i), CodingPath(codingPath, i));
        if (!id)
            return std::unexpected(id.error());
        states.insert(*id, array.at(i + 1));
    }
    return states;
}

Decoded<QMap<QString, double>> decodeRatios(const QJsonValue& value, const CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    if (in.failed())
        return std::unexpected(in.error());
    QMap<QString, double> ratios;
    const QJsonObject& object = in.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString key = it.key();
        // The reads are not checked one by one; `finish` turns a failed one into an error, so
        // returning the map directly would lose it.
        ratios.insert(key, in.number(key));
    }
    return in.finish(std::move(ratios));
}

} // namespace

QByteArray KavrelloSessionSnapshot::encoded() const
{
    QJsonArray editorStates;
    // The map is walked in the order of its ids, so equal states give the same list.
    // `decodeEditorStates` relies on each id coming right before its state.
    for (auto it = editorWindowStates.cbegin(); it != editorWindowStates.cend(); ++it) {
        editorStates.append(uuidText(it.key()));
        editorStates.append(it.value());
    }
    QJsonArray areas;
    for (const KavrelloWorkspaceArea& area : workspaceAreas)
        areas.append(area.toJson());
    QJsonObject ratios;
    for (auto it = terminalSplitRatios.cbegin(); it != terminalSplitRatios.cend(); ++it)
        ratios.insert(it.key(), it.value());
    // `Qt::ISODate` writes whole seconds, so a timestamp read back has lost its milliseconds.
    QJsonObject object {
        { u"version"_s, version },
        { u"timestamp"_s, timestamp.toUTC().toString(Qt::ISODate) },
        { u"shellLayout"_s, shellLayout.toJson() },
        { u"workspaceAreas"_s, areas },
        { u"editorWindowStates"_s, editorStates },
        { u"terminalSplitRatios"_s, ratios },
    };
    // An unset optional leaves its key out, which `decodeIfPresent` reads as none; the six keys
    // above are written even when their value is empty.
    if (activeWorkspaceAreaID)
        object.insert(u"activeWorkspaceAreaID"_s, uuidText(*activeWorkspaceAreaID));
    if (mainEditorTerminalSplitRatio)
        object.insert(u"mainEditorTerminalSplitRatio"_s, *mainEditorTerminalSplitRatio);
    // QJsonObject keeps its keys sorted, so every object of the file is written in key order.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

Decoded<KavrelloSessionSnapshot> KavrelloSessionSnapshot::decoded(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(DecodingError::dataCorrupted({}, QStringLiteral("The given data was not valid JSON: %1").arg(error.errorString())));
    const CodingPath top;
    const QJsonValue root = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    DomainCoding::KeyedDecoder in(root, top);
    KavrelloSessionSnapshot snapshot;
    // The version is only read here; `KavrelloSessionPersistence::load` compares it afterwards. A
    // file whose other fields do not fit therefore fails as undecodable before its version is
    // looked at.
    snapshot.version = in.integer(u"version");
    snapshot.timestamp = in.decode<QDateTime>(u"timestamp", decodeDate);
    snapshot.shellLayout = in.decode<ShellDomain::ShellLayoutState>(u"shellLayout", ShellDomain::ShellLayoutState::fromJson);
    snapshot.activeWorkspaceAreaID = in.decodeIfPresent<QUuid>(u"activeWorkspaceAreaID", decodeUuid);
    snapshot.workspaceAreas = in.decode<QList<KavrelloWorkspaceArea>>(u"workspaceAreas", decodeAreas);
    snapshot.editorWindowStates = in.decode<QMap<QUuid, QJsonValue>>(u"editorWindowStates", decodeEditorStates);
    snapshot.mainEditorTerminalSplitRatio = in.decodeIfPresent<double>(u"mainEditorTerminalSplitRatio", DomainCoding::decodeDouble);
    snapshot.terminalSplitRatios = in.decode<QMap<QString, double>>(u"terminalSplitRatios", decodeRatios);
    return in.finish(std::move(snapshot));
}

QString KavrelloSessionSnapshot::summary() const
{
    bool editor = false;
    for (const QJsonValue& state : editorWindowStates) {
        // A state counts as soon as it has a group, even one without tabs, so this can be true
        // where `editorStateHasTabs` is false. A state that is no object reads as empty.
        const QJsonValue groups = state.toObject().value(u"groups");
        if ((groups.isArray() && !groups.toArray().isEmpty()) || (groups.isObject() && !groups.toObject().isEmpty()))
            editor = true;
    }
    // For instance "v1 areas=2 active=nil editor=false mainRatio=0.35", where the ratio was
    // 0.3456.
    return QStringLiteral("v%1 areas=%2 active=%3 editor=%4 mainRatio=%5")
        .arg(version)
        .arg(workspaceAreas.size())
        .arg(activeWorkspaceAreaID ? uuidText(*activeWorkspaceAreaID).left(8) : QStringLiteral("nil"))
        .arg(editor ? u"true"_s : u"false"_s)
        .arg(mainEditorTerminalSplitRatio ? QString::asprintf("%.2f", *mainEditorTerminalSplitRatio) : QStringLiteral("default"));
}

bool KavrelloSessionSnapshot::editorStateHasTabs(const QJsonValue& state)
{
    // Groups are stored as an array of {"group": …} entries (or keyed by id); a group shows a
    // tab when its "tabs" list is not empty.
    const QJsonValue groups = state.toObject().value(u"groups");
    QJsonArray entries;
    if (groups.isArray()) {
        entries = groups.toArray();
    } else if (groups.isObject()) {
        const QJsonObject object = groups.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            entries.append(it.value());
    }
    for (const QJsonValue& entry : entries) {
        const QJsonObject object = entry.toObject();
        // An entry without the "group" wrapper is taken as the group itself, so {"tabs": [t]} and
        // {"group": {"tabs": [t]}} both count. An entry that is no object, or has no "tabs", reads
        // as empty and is passed over.
        const QJsonObject group = object.contains(u"group") ? object.value(u"group").toObject() : object;
        if (!group.value(u"tabs").toArray().isEmpty())
            return true;
    }
    return false;
}

} // namespace Kavrello
