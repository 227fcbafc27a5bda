/*
 * Writes a selection as a JSON object whose single key names the case, reads that form back, and
 * hashes selections. Writing and hashing visit the variant; reading goes from the key to an index
 * in selectionCaseNames and then to the payload fields under that key. The names in that list, the
 * keys toJson() writes and the switch in fromJson() have to agree, or stored selections no longer
 * decode.
 */
#include "NavigationHistoryDomain/NavigationSelection.h"
#include "Common/Overloaded.h"

#include "DomainCoding/KeyedDecoder.h"

using namespace Qt::Literals::StringLiterals;

namespace NavigationHistoryDomain {

namespace {

using DomainCoding::CodingPath;
using DomainCoding::Decoded;
using DomainCoding::KeyedDecoder;
using S = NavigationSelection;

using Common::Overloaded;

// A name's position here is the index fromJson() switches on. Reordering the list alone would make
// one case's name decode another case's fields.
constexpr std::initializer_list<QStringView> selectionCaseNames { u"text", u"range", u"terminalPrompt", u"item" };

} // namespace

QJsonObject NavigationSelection::toJson() const
{
    return std::visit(Overloaded {
                          [](const Text& s) -> QJsonObject {
                              return { { u"text"_s, QJsonObject { { u"line"_s, s.line }, { u"column"_s, s.column } } } };
                          },
                          [](const Range& s) -> QJsonObject {
                              return { { u"range"_s,
                                  QJsonObject { { u"startLine"_s, s.startLine }, { u"startColumn"_s, s.startColumn },
                                      { u"endLine"_s, s.endLine }, { u"endColumn"_s, s.endColumn } } } };
                          },
                          [](const TerminalPrompt& s) -> QJsonObject {
                              return { { u"terminalPrompt"_s, QJsonObject { { u"index"_s, s.index } } } };
                          },
                          [](const Item& s) -> QJsonObject { return { { u"item"_s, QJsonObject { { u"id"_s, s.id } } } }; },
                      },
        value);
}

Decoded<NavigationSelection> NavigationSelection::fromJson(const QJsonValue& value, const CodingPath& codingPath)
{
    KeyedDecoder outer(value, codingPath);
    if (outer.failed())
        return std::unexpected(outer.error());
    const auto index = DomainCoding::decodeCaseIndex(outer.object(), selectionCaseNames, codingPath);
    if (!index)
        return std::unexpected(index.error());
    const QStringView name = *(selectionCaseNames.begin() + *index);
    // The path grows by the case name, so errors in the payload are placed under that key.
    const CodingPath path(codingPath, name);
    // The reads below are not checked one by one; finish() at the end yields either the selection
    // or an error.
    KeyedDecoder in(outer.object().value(name), path);
    NavigationSelection selection;
    switch (*index) {
    case 0: {
        const qint64 line = in.integer(u"line");
        selection = Text { line, in.integer(u"column") };
        break;
    }
    case 1: {
        Range range;
        range.startLine = in.integer(u"startLine");
        range.startColumn = in.integer(u"startColumn");
        range.endLine = in.integer(u"endLine");
        range.endColumn = in.integer(u"endColumn");
        selection = range;
        break;
    }
    case 2:
        selection = TerminalPrompt { in.integer(u"index") };
        break;
    // Index 3 lands here, and so would a name added to the list without a case of its own.
    default:
        selection = Item { in.string(u"id") };
        break;
    }
    return in.finish(std::move(selection));
}

size_t qHash(const NavigationSelection& selection, size_t seed)
{
    // The case index is mixed in first, so the hash depends on which case is held as well as on
    // its fields.
    seed = qHashMulti(seed, selection.value.index());
    return std::visit(Overloaded {
                          [&](const S::Text& s) { return qHashMulti(seed, s.line, s.column); },
                          [&](const S::Range& s) { return qHashMulti(seed, s.startLine, s.startColumn, s.endLine, s.endColumn); },
                          [&](const S::TerminalPrompt& s) { return qHashMulti(seed, s.index); },
                          [&](const S::Item& s) { return qHashMulti(seed, s.id); },
                      },
        selection.value);
}

} // namespace NavigationHistoryDomain
