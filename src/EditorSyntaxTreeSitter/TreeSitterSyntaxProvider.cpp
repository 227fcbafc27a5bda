/*
 * Produces syntax tokens by running a grammar's highlight query over a document's parse tree. A
 * request is checked, the tree is fetched under the document id, and the query's capture names are
 * translated to token kinds once per call. Matches are then turned into tokens with 1-based lines
 * and columns, filtered by the requested lines and sorted. The parse trees live in the grammar
 * registry, so providers sharing a registry also share its trees.
 */
#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace EditorSyntaxTreeSitter {

using EditorDomain::EditorRange;
using EditorEngine::EditorSyntaxToken;
using EditorEngine::EditorSyntaxTokenKind;

namespace {

struct CursorDeleter {
    void operator()(TSQueryCursor* cursor) const { ts_query_cursor_delete(cursor); }
};

} // namespace

// Asking can be costly: the first question about a language builds its grammar, query included.
bool TreeSitterSyntaxProvider::supports(const QString& languageID) const
{
    return registry_ && registry_->grammar(languageID) != nullptr;
}

std::optional<EditorSyntaxTokenKind> TreeSitterSyntaxProvider::captureKind(QStringView name)
{
    using Kind = EditorSyntaxTokenKind;
    // These full names are tested before the general rule, which looks at the first component
    // alone and would make "variable.parameter" a variable and "keyword.operator" a keyword.
    if (name == u"variable.parameter" || name == u"parameter")
        return Kind::parameter;
    if (name == u"keyword.operator")
        return Kind::operator_;
    if (name == u"constant.builtin" || name == u"constant.language")
        return Kind::constant;

    // The first non-empty component decides: "string.special.key" counts as "string", and ".type"
    // as "type". A name without components stays as it is and matches nothing in the table.
    QStringView first = name;
    for (QStringView component : name.tokenize(u'.', Qt::SkipEmptyParts)) {
        first = component;
        break;
    }
    static const QHash<QString, Kind>* const kinds = new QHash<QString, Kind> {
        { "keyword", Kind::keyword },
        { "operator", Kind::operator_ },
        { "constant", Kind::constant },
        { "boolean", Kind::constant },
        { "null", Kind::constant },
        { "string", Kind::string },
        { "character", Kind::string },
        { "number", Kind::number },
        { "float", Kind::number },
        { "type", Kind::type },
        { "constructor", Kind::type },
        { "property", Kind::property },
        { "attribute", Kind::attribute },
        { "annotation", Kind::attribute },
        { "decorator", Kind::attribute },
        { "variable", Kind::variable },
        { "label", Kind::variable },
        { "function", Kind::function },
        { "method", Kind::function },
        { "comment", Kind::comment },
        { "punctuation", Kind::punctuation },
        { "delimiter", Kind::punctuation },
        { "bracket", Kind::punctuation },
    };
    // An unknown name gives no kind, and tokens() then leaves out its captures.
    const auto found = kinds->constFind(first.toString());
    return found == kinds->cend() ? std::nullopt : std::optional(*found);
}

bool TreeSitterSyntaxProvider::accepts(const EditorEngine::TextBuffer& buffer, const EditorEngine::SyntaxTokenRequest&) const
{
    // The same inclusive limit as in TreeSitterGrammar::tree(), so a buffer accepted here is not
    // refused there for its length.
    return buffer.utf16Length() <= TreeSitterGrammar::maxParsedLength;
}

void TreeSitterSyntaxProvider::releaseDocument(const QString& documentID) const
{
    // tokens() passes the document id as the cache key, so the same id finds the trees to drop.
    if (registry_)
        registry_->forgetDocument(documentID);
}

QList<EditorSyntaxToken> TreeSitterSyntaxProvider::tokens(const EditorEngine::TextBuffer& buffer,
    const EditorEngine::SyntaxTokenRequest& request) const
{
    if (!registry_)
        return {};
    // Held for the whole call, because the query used below belongs to the grammar and would be
    // deleted with it.
    const std::shared_ptr<TreeSitterGrammar> grammar = registry_->grammar(request.languageID);
    if (!grammar || buffer.utf16Length() == 0)
        return {};

    // Rows are unsigned 32-bit numbers: bounds beyond them (or reversed) ask for nothing.
    constexpr qint64 maxRow = std::numeric_limits<uint32_t>::max();
    const auto& range = request.lineRange;
    // Besides refusing impossible ranges, this makes the casts to uint32_t below lossless. A
    // negative lower bound passes and is treated as the start of the text.
    if (range && (range->upperBound < 0 || range->upperBound > maxRow || range->lowerBound > maxRow + 1 || range->lowerBound > range->upperBound))
        return {};

    const TreeSitterTree tree = grammar->tree(buffer, request.documentID);
    if (!tree)
        return {};
    const TSNode root = ts_tree_root_node(tree.get());
    if (ts_node_is_null(root))
        return {};

    const TSQuery* query = grammar->highlightsQuery();
    // Indexed by capture id, so the name lookup happens once per capture name rather than once per
    // match.
    std::vector<std::optional<EditorSyntaxTokenKind>> kinds(ts_query_capture_count(query));
    for (uint32_t index = 0; index < kinds.size(); ++index) {
        uint32_t length = 0;
        const char* name = ts_query_capture_name_for_id(query, index, &length);
        if (name)
            kinds[index] = captureKind(QString::fromUtf8(name, static_cast<qsizetype>(length)));
    }

    // Each call has its own cursor, which holds the state of the running query; the query itself
    // is only read.
    std::unique_ptr<TSQueryCursor, CursorDeleter> cursor(ts_query_cursor_new());
    const qint64 firstLine = range ? range->lowerBound : 0;
    const qint64 lastLine = range ? range->upperBound : 0;
    if (range) {
        const qint64 r0 = std::max<qint64>(firstLine - 1, 0);
        const qint64 r1 = lastLine;
        if (r0 < r1)
            ts_query_cursor_set_point_range(cursor.get(), TSPoint { static_cast<uint32_t>(r0), 0 }, TSPoint { static_cast<uint32_t>(r1), 0 });
    }
    ts_query_cursor_exec(cursor.get(), query, root);

    // Each token with the index of the pattern that made it.
    std::vector<std::pair<EditorSyntaxToken, uint16_t>> found;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        for (uint16_t i = 0; i < match.capture_count; ++i) {
            const TSQueryCapture& capture = match.captures[i];
            if (capture.index >= kinds.size() || !kinds[capture.index])
                continue;
            const TSPoint start = ts_node_start_point(capture.node);
            const TSPoint end = ts_node_end_point(capture.node);
            const qint64 startLine = qint64(start.row) + 1;
            const qint64 endLine = qint64(end.row) + 1;
            // The cursor yields whole matches that touch the range, so single captures can still
            // lie outside it. One that only reaches into the range is kept with its full extent.
            if (range && (endLine < firstLine || startLine > lastLine))
                continue;
            // Tree-sitter columns count bytes, two to a UTF-16 unit, from 0: byte column 8 is unit
            // 4 and so column 5. The end column is the one after the token's last unit.
            found.emplace_back(EditorSyntaxToken::make(EditorRange(startLine, start.column / 2 + 1, endLine, end.column / 2 + 1),
                                   *kinds[capture.index], QString()),
                match.pattern_index);
        }
    }
    // By range; tokens of one range in the query's pattern order (this runtime yields the
    // matches of one node in an order of its own).
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        if (a.first.range.start != b.first.range.start)
            return a.first.range.start < b.first.range.start;
        if (a.first.range.end != b.first.range.end)
            return a.first.range.end < b.first.range.end;
        // For one range, patterns 7 and 2 come out as 2, then 7, so the later pattern in the query
        // follows the earlier one.
        return a.second < b.second;
    });
    QList<EditorSyntaxToken> tokens;
    tokens.reserve(static_cast<qsizetype>(found.size()));
    for (auto& [token, pattern] : found)
        tokens << std::move(token);
    return tokens;
}

void registerTreeSitterProvider(EditorEngine::EditorSyntaxProviderRegistry& registry)
{
    // shared() is called inside the factory, so registering does not itself create the grammar
    // registry. Each provider made this way uses the same one.
    registry.registerFactory([] { return std::make_shared<TreeSitterSyntaxProvider>(TreeSitterGrammarRegistry::shared()); });
}

} // namespace EditorSyntaxTreeSitter
