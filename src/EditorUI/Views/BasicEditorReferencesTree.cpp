/*
 * Turns the flat list of reference locations into a tree of folders, files, enclosing symbols and
 * references. The constructor sorts the locations, groups them in one pass into nested
 * accumulators, sorts those, and moves them into nodesByID. Nodes name their parent and children
 * by ID, so reading the tree means looking up IDs from roots downward. The enclosing symbol is
 * guessed from the preview lines at or above a reference by matching declaration patterns. The
 * traversals share walk(), which goes in display order and can stop early or skip collapsed parts.
 */
#include "EditorUI/Views/BasicEditorReferencesTree.h"

#include "FileSystemDomain/NaturalOrder.h"
#include "Unicode/IcuRegex.h"

#include <QFileInfo>
#include <QStringBuilder>
#include <QUrl>

#include <algorithm>
#include <numeric>
#include <vector>

namespace EditorUI {

using EditorDomain::EditorReferenceLocation;
using EditorEngine::EditorReferencePreview;
using Node = BasicEditorReferencesTree::Node;

namespace {

// The first capture group of each regex must be the declared name, since declaration() reads that
// group.
struct SymbolPattern {
    Unicode::IcuRegex regex;
    Node::SymbolKind kind;
};

// Compiled once; a pattern that does not compile is left out. Main thread.
const std::vector<SymbolPattern>& symbolPatterns()
{
    static const std::vector<SymbolPattern> patterns = [] {
        // `export async function load(` gives load as a function and `export const limit = 3`
        // gives limit as a variable. `public class Foo` matches none of them, because only export
        // may stand before class. A new pattern also needs its opening word in the list inside
        // declaration().
        const std::pair<const char16_t*, Node::SymbolKind> sources[] {
            { u"^(?:export\\s+)?(?:async\\s+)?function\\s+([A-Za-z_$][A-Za-z0-9_$]*)", Node::SymbolKind::function },
            { u"^(?:public|private|internal|fileprivate|open)?\\s*func\\s+([A-Za-z_$][A-Za-z0-9_$]*)", Node::SymbolKind::function },
            { u"^(?:export\\s+)?(?:class|struct|interface|enum|type)\\s+([A-Za-z_$][A-Za-z0-9_$]*)", Node::SymbolKind::type },
            { u"^(?:export\\s+)?(?:const|let|var)\\s+([A-Za-z_$][A-Za-z0-9_$]*)", Node::SymbolKind::variable },
        };
        std::vector<SymbolPattern> compiled;
        for (const auto& [source, kind] : sources) {
            if (auto regex = Unicode::IcuRegex::compile(source))
                compiled.push_back({ std::move(*regex), kind });
        }
        return compiled;
    }();
    return patterns;
}

// Unicode space separators and the tab; line breaks stay.
QString trimmedOfSpaces(const QString& text)
{
    const auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isSpace(text[start]))
        ++start;
    while (end > start && isSpace(text[end - 1]))
        --end;
    // For text made of spaces alone both ends meet, and the result is empty.
    return text.mid(start, end - start);
}

// These four structs gather the tree while it is being grouped. They hold their children by value;
// the final nodes refer to them by ID.
struct Reference {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    EditorReferenceLocation location;
};
struct Symbol {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    Node::SymbolKind kind = Node::SymbolKind::unknown;
    qint64 lineNumber = 1;
    QList<Reference> references;
};
struct File {
    QString id;
    EditorDomain::EditorDocumentDescriptor document;
    QList<Symbol> symbols;
    // Maps a symbol's ID to its position in symbols. A position stays right while the list grows,
    // where a pointer might not, but it holds just until the list is sorted.
    QHash<QString, qsizetype> symbolIndex;
};
struct Folder {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QList<File> files;
    QHash<QString, qsizetype> fileIndex;
};

// Collation keys made once per text: a sort compares each text many times.
class SortKeys {
public:
    const QCollatorSortKey& of(const QString& text)
    {
        auto found = keys_.find(text);
        if (found == keys_.end())
            found = keys_.insert(text, FileSystemDomain::NaturalOrder::sortKey(text));
        return *found;
    }
    bool less(const QString& a, const QString& b) { return a != b && of(a).compare(of(b)) < 0; }

private:
    QHash<QString, QCollatorSortKey> keys_;
};

Folder folderOf(const EditorReferenceLocation& location)
{
    if (location.uri) {
        const QUrl url(*location.uri, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) {
            const QString parent = QFileInfo(url.toLocalFile()).path();
            const QString name = QFileInfo(parent).fileName();
            // The root directory has an empty file name, so its path serves as the title.
            return { QStringLiteral("folder:") + parent, name.isEmpty() ? parent : name, QFileInfo(parent).path(), {} };
        }
    }
    return { QStringLiteral("folder:virtual"), QStringLiteral("Workspace"), std::nullopt, {} };
}

// Declarations found so far, by line text: the previews of nearby references share their lines.
using DeclarationCache = QHash<QString, std::optional<BasicEditorReferencesTree::Declaration>>;

Symbol symbolOf(const EditorReferenceLocation& location, const EditorReferencePreview* preview, DeclarationCache& declarations)
{
    Symbol symbol;
    const qint64 line = location.range.start.line;
    std::optional<BasicEditorReferencesTree::Declaration> found;
    if (preview) {
        // Goes from the last line to the first, so the first hit is the closest; this relies on
        // the preview's lines being in ascending order.
        for (auto it = preview->lines.crbegin(); it != preview->lines.crend() && !found; ++it) {
            if (it->lineNumber > line)
                continue;
            // Lines that declare nothing are cached too, as empty optionals, so they are not
            // matched again for the next reference nearby.
            auto known = declarations.constFind(it->text);
            if (known == declarations.cend())
                known = declarations.insert(it->text, BasicEditorReferencesTree::declaration(it->text));
            found = *known;
            if (found)
                symbol.lineNumber = it->lineNumber;
        }
    }
    if (found) {
        symbol.title = found->name;
        symbol.kind = found->kind;
    } else {
        // Used when there is no preview or no declaration in it. The reference's own line goes
        // into the title and the ID, so references on one line still share a symbol while other
        // lines get their own.
        symbol.lineNumber = line;
        symbol.title = QStringLiteral("Line ") + QString::number(line);
        symbol.subtitle = QStringLiteral("References outside a detected symbol");
    }
    // Concatenated, not formatted: a path or name may hold "%1" of its own.
    symbol.id = QString(u"symbol:" % location.document.id.rawValue % u':' % QString::number(symbol.lineNumber) % u':' % symbol.title);
    return symbol;
}

// The title is the preview's summary text, or something like main.ts:12:5 when that is missing or
// empty. The subtitle is always set and gives the position in words.
Reference referenceOf(const EditorReferenceLocation& location, const QString& locationID, const EditorReferencePreview* preview)
{
    const qint64 line = location.range.start.line;
    const qint64 column = location.range.start.column;
    const QString text = preview ? preview->summaryText() : QString();
    return { QString(u"reference:" % locationID),
        text.isEmpty() ? QString(location.document.displayName % u':' % QString::number(line) % u':' % QString::number(column)) : text,
        QString(u"Line " % QString::number(line) % u", column " % QString::number(column)), location };
}

} // namespace

std::optional<BasicEditorReferencesTree::Declaration> BasicEditorReferencesTree::declaration(const QString& lineText)
{
    // The match offsets below count from the start of this trimmed text, so the name must be cut
    // from it and not from lineText.
    const QString trimmed = trimmedOfSpaces(lineText);
    // Every pattern is anchored and begins with one of these words, or (the second) with white
    // space before "func"; most lines begin otherwise and skip the matching.
    static const QStringList starts { QStringLiteral("export"), QStringLiteral("async"), QStringLiteral("func"), QStringLiteral("public"),
        QStringLiteral("private"), QStringLiteral("internal"), QStringLiteral("fileprivate"), QStringLiteral("open"), QStringLiteral("class"),
        QStringLiteral("struct"), QStringLiteral("interface"), QStringLiteral("enum"), QStringLiteral("type"), QStringLiteral("const"),
        QStringLiteral("let"), QStringLiteral("var") };
    if (trimmed.isEmpty() || (!trimmed.front().isSpace() && std::none_of(starts.cbegin(), starts.cend(), [&](const QString& word) { return trimmed.startsWith(word); })))
        return std::nullopt;
    // A view of the string's own UTF-16 units, without a copy; trimmed has to stay alive and
    // unchanged while it is in use.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(trimmed.utf16()), std::size_t(trimmed.size()));
    // The first pattern that matches decides the kind. The group is tested for presence before its
    // start and length are read.
    for (const SymbolPattern& pattern : symbolPatterns()) {
        const auto groups = pattern.regex.firstMatchGroups(text);
        if (groups && groups->size() > 1 && (*groups)[1])
            return Declaration { trimmed.mid((*groups)[1]->start, (*groups)[1]->length), pattern.kind };
    }
    return std::nullopt;
}

// Works in phases that must keep their order: rank the names, sort the locations, group them, sort
// the groups, then build the nodes. An empty state gives no roots and no nodes.
BasicEditorReferencesTree::BasicEditorReferencesTree(const EditorEngine::EditorReferencesState& state)
{
    SortKeys keys;
    // Each location's name as a rank in the names' order (names that compare equal share one) and
    // an index of the name itself, so the sort compares integers.
    QHash<QString, qsizetype> nameIndex;
    QStringList names;
    for (const EditorReferenceLocation& location : state.locations) {
        if (!nameIndex.contains(location.document.displayName)) {
            nameIndex.insert(location.document.displayName, names.size());
            names.append(location.document.displayName);
        }
    }
    QList<qsizetype> byName(names.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [&](qsizetype a, qsizetype b) { return keys.less(names[a], names[b]); });
    QList<qsizetype> rank(names.size());
    // For the names c, a, b the sorted order is 1, 2, 0 and the ranks become 2, 0, 1. A name that
    // compares equal to the one before takes over its rank: if positions 1 and 2 tie, both get 1
    // and the next gets 3.
    for (qsizetype at = 0; at < byName.size(); ++at)
        rank[byName[at]] = at > 0 && !keys.less(names[byName[at - 1]], names[byName[at]]) ? rank[byName[at - 1]] : at;
    // rank orders different names, name tells whether two locations share one, and index leads
    // back to the location, which itself is not moved.
    struct Sorting {
        qsizetype rank;
        qsizetype name;
        qint64 line;
        qint64 column;
        qsizetype index;
    };
    std::vector<Sorting> order;
    order.reserve(std::size_t(state.locations.size()));
    for (qsizetype index = 0; index < state.locations.size(); ++index) {
        const EditorReferenceLocation& location = state.locations[index];
        const qsizetype name = nameIndex.value(location.document.displayName);
        order.push_back({ rank[name], name, location.range.start.line, location.range.start.column, index });
    }
    std::stable_sort(order.begin(), order.end(), [](const Sorting& a, const Sorting& b) {
        if (a.name != b.name)
            return a.rank < b.rank;
        // Within one name the order is line, then column, so 4:9 comes before 12:1. Grouping
        // appends in this order, which is why the references under a symbol need no sort of their
        // own.
        if (a.line != b.line)
            return a.line < b.line;
        return a.column < b.column;
    });

    QList<Folder> folders;
    QHash<QString, qsizetype> folderIndex;
    QHash<QString, qsizetype> folderOfURI;
    DeclarationCache declarations;
    for (const Sorting& each : order) {
        const EditorReferenceLocation& location = state.locations[each.index];
        const QString locationID = location.id();
        const auto found = state.previews.constFind(locationID);
        // Points into state, which stays constant for the whole constructor; null means that no
        // preview was collected for this location.
        const EditorReferencePreview* preview = found == state.previews.cend() ? nullptr : &*found;
        // Parsing a uri costs more than looking it up: one document's locations share theirs.
        const QString uri = location.uri.value_or(QString());
        auto folderAt = folderOfURI.constFind(uri);
        if (folderAt == folderOfURI.cend()) {
            Folder made = folderOf(location);
            // Different uris can lead to one folder, as two files in /work do, so the folder is
            // looked up by its ID before a new one is added.
            auto byID = folderIndex.constFind(made.id);
            if (byID == folderIndex.cend()) {
                byID = folderIndex.insert(made.id, folders.size());
                folders.append(std::move(made));
            }
            folderAt = folderOfURI.insert(uri, *byID);
        }
        // This reference holds for the rest of the pass because folders does not grow again before
        // the next location.
        Folder& folder = folders[*folderAt];
        // Files are told apart by document ID and not by name, so two documents with the same
        // display name stay separate.
        auto fileAt = folder.fileIndex.constFind(location.document.id.rawValue);
        if (fileAt == folder.fileIndex.cend()) {
            fileAt = folder.fileIndex.insert(location.document.id.rawValue, folder.files.size());
            folder.files.append(File { QStringLiteral("file:") + location.document.id.rawValue, location.document, {}, {} });
        }
        File& file = folder.files[*fileAt];
        Symbol symbol = symbolOf(location, preview, declarations);
        auto symbolAt = file.symbolIndex.constFind(symbol.id);
        if (symbolAt == file.symbolIndex.cend()) {
            // The ID is copied into the index before the symbol is moved into the list. When the
            // symbol is already known, the new one is dropped and just its reference is added
            // below.
            symbolAt = file.symbolIndex.insert(symbol.id, file.symbols.size());
            file.symbols.append(std::move(symbol));
        }
        Symbol& target = file.symbols[*symbolAt];
        target.references.append(referenceOf(location, locationID, preview));
    }
    // Appending each new entry and sorting its list again with a stable sort, as entries come,
    // leaves the order that one stable sort of the entries in the order they first came gives.
    std::stable_sort(folders.begin(), folders.end(), [&keys](const Folder& a, const Folder& b) { return keys.less(a.title, b.title); });
    // From here on the index hashes hold positions from before the sorting and must not be used.
    for (Folder& folder : folders) {
        std::stable_sort(folder.files.begin(), folder.files.end(), [&keys](const File& a, const File& b) { return keys.less(a.document.displayName, b.document.displayName); });
        for (File& file : folder.files) {
            // Symbols follow their place in the file; the title decides just between symbols on
            // the same line.
            std::stable_sort(file.symbols.begin(), file.symbols.end(), [&keys](const Symbol& a, const Symbol& b) {
                return a.lineNumber != b.lineNumber ? a.lineNumber < b.lineNumber : keys.less(a.title, b.title);
            });
        }
    }

    // An estimate to limit rehashing, not a bound: 10 locations reserve 36 places, and the hash
    // grows if the tree has more nodes.
    nodesByID.reserve(state.locations.size() * 2 + 16);
    // The accumulators are spent: their texts move into the nodes.
    for (Folder& folder : folders) {
        roots.append(folder.id);
        // Titles are moved out, but IDs are copied, because the folder's own ID is still needed as
        // the parent of its files and as the key at the end.
        Node folderNode { folder.id, std::nullopt, 0, Node::Kind::folder, std::nullopt, std::move(folder.title), std::move(folder.subtitle), 0, std::nullopt, {} };
        folderNode.children.reserve(folder.files.size());
        for (File& file : folder.files) {
            Node fileNode { file.id, folder.id, 1, Node::Kind::file, std::nullopt, file.document.displayName, file.document.id.rawValue, 0, std::nullopt, {} };
            fileNode.children.reserve(file.symbols.size());
            for (Symbol& symbol : file.symbols) {
                // A symbol's count is its number of references. Files add up their symbols and
                // folders their files, so symbols with 2 and 3 references give their file 5.
                Node symbolNode { symbol.id, file.id, 2, Node::Kind::symbol, symbol.kind, std::move(symbol.title), std::move(symbol.subtitle),
                    symbol.references.size(), std::nullopt, {} };
                symbolNode.children.reserve(symbol.references.size());
                for (Reference& reference : symbol.references) {
                    symbolNode.children.append(reference.id);
                    // Reference nodes alone carry a location; their count is 0 and they have no
                    // children.
                    nodesByID.insert(reference.id, Node { reference.id, symbol.id, 3, Node::Kind::reference, std::nullopt, std::move(reference.title),
                                                       std::move(reference.subtitle), 0, std::move(reference.location), {} });
                }
                fileNode.children.append(symbol.id);
                // Must come before the insert, which moves symbolNode away. For the same reason
                // each parent is inserted after its children have been added to it.
                fileNode.count += symbolNode.count;
                nodesByID.insert(symbol.id, std::move(symbolNode));
            }
            folderNode.children.append(file.id);
            folderNode.count += fileNode.count;
            nodesByID.insert(file.id, std::move(fileNode));
        }
        nodesByID.insert(folder.id, std::move(folderNode));
    }
}

// Visits a node before its children, in display order. A null set means that everything counts as
// expanded; a false result from visit ends the whole walk, not just the current branch.
void BasicEditorReferencesTree::walk(const QSet<QString>* expanded, const std::function<bool(const Node&)>& visit) const
{
    // Held in a std::function because the lambda calls itself by name.
    const std::function<bool(const QString&)> step = [&](const QString& id) {
        const auto found = nodesByID.constFind(id);
        // An ID without a node is passed over, and the walk goes on with the next one.
        if (found == nodesByID.cend())
            return true;
        if (!visit(*found))
            return false;
        // A collapsed node is visited itself but hides what lies below. An expanded node under it
        // stays in the set, so it appears expanded again once its parent opens.
        if (!found->children.isEmpty() && (!expanded || expanded->contains(id))) {
            for (const QString& child : found->children) {
                if (!step(child))
                    return false;
            }
        }
        return true;
    };
    for (const QString& root : roots) {
        if (!step(root))
            return;
    }
}

// Returns copies of the nodes, so the rows stay valid when the tree is replaced later.
QList<Node> BasicEditorReferencesTree::visibleNodes(const QSet<QString>& expandedNodeIDs) const
{
    QList<Node> visible;
    walk(&expandedNodeIDs, [&](const Node& node) {
        visible.append(node);
        return true;
    });
    return visible;
}

QSet<QString> BasicEditorReferencesTree::expandableNodeIDs() const
{
    QSet<QString> ids;
    // Iterates the hash in no particular order, which does not matter because the result is a set.
    for (const Node& node : nodesByID) {
        if (!node.children.isEmpty())
            ids.insert(node.id);
    }
    return ids;
}

std::optional<QString> BasicEditorReferencesTree::firstReferenceID() const
{
    // Every expandable node expanded: walking them all is the same walk.
    std::optional<QString> first;
    // Folders, files and symbols leave first empty, so the walk goes on through them; it stops at
    // the first reference in display order. A tree without references gives nullopt.
    walk(nullptr, [&](const Node& node) {
        if (node.kind == Node::Kind::reference)
            first = node.id;
        return !first;
    });
    return first;
}

} // namespace EditorUI
