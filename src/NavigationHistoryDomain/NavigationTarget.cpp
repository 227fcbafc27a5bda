/*
 * Writes a target as a JSON object with one key for its case, reads it back, and hashes targets
 * for use as keys. Reading runs in two stages: fromJson() finds which case name is present, then
 * decodeCase() reads the fields stored under it. The index that passes between them is a position
 * in targetCaseNames, so that list, the switch in decodeCase() and the keys in toJson() must
 * change together.
 */
#include "NavigationHistoryDomain/NavigationTarget.h"
#include "Common/Overloaded.h"

#include "DomainCoding/KeyedDecoder.h"
#include "NavigationHistoryDomain/NavigationMetadata.h"

using namespace Qt::Literals::StringLiterals;

namespace NavigationHistoryDomain {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;
using DomainCoding::KeyedDecoder;
using T = NavigationTarget;

using Common::Overloaded;

// Gives every case the same outer shape: tagged("window", {"id": "a"}) is {"window": {"id": "a"}}.
QJsonObject tagged(const QString& name, QJsonObject payload)
{
    return { { name, payload } };
}

// Writes the plain object of strings that decodeStringMap() takes on the way back; an empty map
// gives an empty object.
QJsonObject mapObject(const QMap<QString, QString>& values)
{
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// The cases in declaration order, as they are named in the stored form.
constexpr std::initializer_list<QStringView> targetCaseNames { u"file", u"virtualDocument", u"terminalSession", u"editorTab", u"window",
    u"workspace", u"gitDiff", u"searchResult", u"custom" };

// Expects an index from decodeCaseIndex(), the value under the case name, and a path that already
// ends in that name. A value that is no object is not tested for here; it comes out through
// finish().
Decoded<NavigationTarget> decodeCase(qsizetype index, const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    NavigationTarget target;
    switch (index) {
    case 0:
        target = T::File { in.string(u"path") };
        break;
    case 1:
        target = T::VirtualDocument { in.string(u"uri") };
        break;
    case 2:
        target = T::TerminalSession { in.string(u"id") };
        break;
    case 3:
        target = T::EditorTab { in.string(u"id") };
        break;
    case 4:
        target = T::Window { in.string(u"id") };
        break;
    case 5:
        target = T::Workspace { in.string(u"path") };
        break;
    case 6: {
        QString path = in.string(u"path");
        target = T::GitDiff { std::move(path), in.string(u"scope") };
        break;
    }
    case 7:
        target = T::SearchResult { in.string(u"id") };
        break;
    // Index 8, the last name. A name appended to the list needs its own case above, or it would be
    // read as a custom target.
    default: {
        QString kind = in.string(u"kind");
        target = T::Custom { std::move(kind), in.decode<QMap<QString, QString>>(u"payload", decodeStringMap) };
        break;
    }
    }
    return in.finish(std::move(target));
}

} // namespace

QJsonObject NavigationTarget::toJson() const
{
    return std::visit(Overloaded {
                          [](const File& t) { return tagged(u"file"_s, { { u"path"_s, t.path } }); },
                          [](const VirtualDocument& t) { return tagged(u"virtualDocument"_s, { { u"uri"_s, t.uri } }); },
                          [](const TerminalSession& t) { return tagged(u"terminalSession"_s, { { u"id"_s, t.id } }); },
                          [](const EditorTab& t) { return tagged(u"editorTab"_s, { { u"id"_s, t.id } }); },
                          [](const Window& t) { return tagged(u"window"_s, { { u"id"_s, t.id } }); },
                          [](const Workspace& t) { return tagged(u"workspace"_s, { { u"path"_s, t.path } }); },
                          [](const GitDiff& t) { return tagged(u"gitDiff"_s, { { u"path"_s, t.path }, { u"scope"_s, t.scope } }); },
                          [](const SearchResult& t) { return tagged(u"searchResult"_s, { { u"id"_s, t.id } }); },
                          [](const Custom& t) { return tagged(u"custom"_s, { { u"kind"_s, t.kind }, { u"payload"_s, mapObject(t.payload) } }); },
                      },
        value);
}

Decoded<NavigationTarget> NavigationTarget::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder in(value, codingPath);
    if (in.failed())
        return std::unexpected(in.error());
    // For {"gitDiff": {"path": "a.cpp", "scope": "s"}} the index is 6, and decodeCase() gets the
    // inner object with gitDiff added to the path.
    const auto index = DomainCoding::decodeCaseIndex(in.object(), targetCaseNames, codingPath);
    if (!index)
        return std::unexpected(index.error());
    const QStringView name = *(targetCaseNames.begin() + *index);
    return decodeCase(*index, in.object().value(name), CodingPath(codingPath, name));
}

size_t qHash(const NavigationTarget& target, size_t seed)
{
    // Several cases hold nothing but an id. Without the case index, a terminal session, an editor
    // tab and a window with the same id would all hash alike.
    seed = qHashMulti(seed, target.value.index());
    // The two cases with more than one field have lambdas of their own, which win over the generic
    // one. A new case with a path and a second field would compile without its own lambda, but
    // only the path would be hashed.
    return std::visit(Overloaded {
                          [&](const T::GitDiff& t) { return qHashMulti(seed, t.path, t.scope); },
                          [&](const T::Custom& t) { return qHashMulti(seed, t.kind, qHash(t.payload, 0)); },
                          [&](const auto& t) {
                              // Picks the field at compile time by its name. A case with neither
                              // path, uri nor id does not compile here.
                              if constexpr (requires { t.path; })
                                  return qHashMulti(seed, t.path);
                              else if constexpr (requires { t.uri; })
                                  return qHashMulti(seed, t.uri);
                              else
                                  return qHashMulti(seed, t.id);
                          },
                      },
        target.value);
}

} // namespace NavigationHistoryDomain
