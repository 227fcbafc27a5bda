#include "EditorUI/Views/BasicEditorReferencesTree.h"

#include "FileSystemDomain/NaturalOrder.h"
#include "Unicode/IcuRegex.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace EditorUI {

using EditorDomain::EditorReferenceLocation;
using EditorEngine::EditorReferencePreview;
using Node = BasicEditorReferencesTree::Node;
using FileSystemDomain::NaturalOrder::compare;

namespace {

struct SymbolPattern {
    Unicode::IcuRegex regex;
    Node::SymbolKind kind;
};

// Compiled once; a pattern that does not compile is left out. Main thread.
const std::vector<SymbolPattern>& symbolPatterns()
{
    static const std::vector<SymbolPattern> patterns = [] {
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
    return text.mid(start, end - start);
}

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
};
struct Folder {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    QList<File> files;
};

Folder folderOf(const EditorReferenceLocation& location)
{
    if (location.uri) {
        const QUrl url(*location.uri, QUrl::StrictMode);
        if (url.isValid() && url.isLocalFile()) {
            const QString parent = QFileInfo(url.toLocalFile()).path();
            const QString name = QFileInfo(parent).fileName();
            return { QStringLiteral("folder:") + parent, name.isEmpty() ? parent : name, QFileInfo(parent).path(), {} };
        }
    }
    return { QStringLiteral("folder:virtual"), QStringLiteral("Workspace"), std::nullopt, {} };
}

Symbol symbolOf(const EditorReferenceLocation& location, const EditorReferencePreview* preview)
{
    Symbol symbol;
    const qint64 line = location.range.start.line;
    std::optional<BasicEditorReferencesTree::Declaration> found;
    if (preview) {
        for (auto it = preview->lines.crbegin(); it != preview->lines.crend() && !found; ++it) {
            if (it->lineNumber > line)
                continue;
            found = BasicEditorReferencesTree::declaration(it->text);
            if (found)
                symbol.lineNumber = it->lineNumber;
        }
    }
    if (found) {
        symbol.title = found->name;
        symbol.kind = found->kind;
    } else {
        symbol.lineNumber = line;
        symbol.title = QStringLiteral("Line %1").arg(line);
        symbol.subtitle = QStringLiteral("References outside a detected symbol");
    }
    symbol.id = QStringLiteral("symbol:%1:%2:%3").arg(location.document.id.rawValue).arg(symbol.lineNumber).arg(symbol.title);
    return symbol;
}

Reference referenceOf(const EditorReferenceLocation& location, const EditorReferencePreview* preview)
{
    const qint64 line = location.range.start.line;
    const qint64 column = location.range.start.column;
    const QString text = preview ? preview->summaryText() : QString();
    return { QStringLiteral("reference:") + location.id(),
        text.isEmpty() ? QStringLiteral("%1:%2:%3").arg(location.document.displayName).arg(line).arg(column) : text,
        QStringLiteral("Line %1, column %2").arg(line).arg(column), location };
}

// Inserts a new entry keeping the list sorted (stably) and answers its index.
template <typename T, typename Less, typename Same>
qsizetype findOrInsert(QList<T>& list, T&& made, Less less, Same same)
{
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (same(list[index]))
            return index;
    }
    list.append(std::move(made));
    std::stable_sort(list.begin(), list.end(), less);
    for (qsizetype index = 0; index < list.size(); ++index) {
        if (same(list[index]))
            return index;
    }
    return list.size() - 1;
}

} // namespace

std::optional<BasicEditorReferencesTree::Declaration> BasicEditorReferencesTree::declaration(const QString& lineText)
{
    const QString trimmed = trimmedOfSpaces(lineText);
    // Every pattern needs one of these words; most lines have none and skip the matching.
    static const QStringList keywords { QStringLiteral("func"), QStringLiteral("class"), QStringLiteral("struct"), QStringLiteral("interface"),
        QStringLiteral("enum"), QStringLiteral("type"), QStringLiteral("const"), QStringLiteral("let"), QStringLiteral("var") };
    if (std::none_of(keywords.cbegin(), keywords.cend(), [&](const QString& word) { return trimmed.contains(word); }))
        return std::nullopt;
    const std::u16string_view text(reinterpret_cast<const char16_t*>(trimmed.utf16()), std::size_t(trimmed.size()));
    for (const SymbolPattern& pattern : symbolPatterns()) {
        const auto groups = pattern.regex.firstMatchGroups(text);
        if (groups && groups->size() > 1 && (*groups)[1])
            return Declaration { trimmed.mid((*groups)[1]->start, (*groups)[1]->length), pattern.kind };
    }
    return std::nullopt;
}

BasicEditorReferencesTree::BasicEditorReferencesTree(const EditorEngine::EditorReferencesState& state)
{
    // Collation keys made once per name: a sort compares each name many times.
    QHash<QString, QCollatorSortKey> keys;
    for (const EditorReferenceLocation& location : state.locations) {
        if (!keys.contains(location.document.displayName))
            keys.insert(location.document.displayName, FileSystemDomain::NaturalOrder::sortKey(location.document.displayName));
    }
    QList<EditorReferenceLocation> sorted = state.locations;
    std::stable_sort(sorted.begin(), sorted.end(), [&keys](const EditorReferenceLocation& a, const EditorReferenceLocation& b) {
        if (a.document.displayName != b.document.displayName)
            return keys.find(a.document.displayName)->compare(*keys.find(b.document.displayName)) < 0;
        if (a.range.start.line != b.range.start.line)
            return a.range.start.line < b.range.start.line;
        return a.range.start.column < b.range.start.column;
    });

    QList<Folder> folders;
    for (const EditorReferenceLocation& location : std::as_const(sorted)) {
        const auto found = state.previews.constFind(location.id());
        const EditorReferencePreview* preview = found == state.previews.cend() ? nullptr : &*found;
        Folder made = folderOf(location);
        const QString folderID = made.id;
        Folder& folder = folders[findOrInsert(
            folders, std::move(made), [](const Folder& a, const Folder& b) { return compare(a.title, b.title) < 0; },
            [&](const Folder& f) { return f.id == folderID; })];
        File& file = folder.files[findOrInsert(
            folder.files, File { QStringLiteral("file:") + location.document.id.rawValue, location.document, {} },
            [](const File& a, const File& b) { return compare(a.document.displayName, b.document.displayName) < 0; },
            [&](const File& f) { return f.document.id == location.document.id; })];
        Symbol symbol = symbolOf(location, preview);
        const QString symbolID = symbol.id;
        Symbol& target = file.symbols[findOrInsert(
            file.symbols, std::move(symbol),
            [](const Symbol& a, const Symbol& b) { return a.lineNumber != b.lineNumber ? a.lineNumber < b.lineNumber : compare(a.title, b.title) < 0; },
            [&](const Symbol& s) { return s.id == symbolID; })];
        target.references.append(referenceOf(location, preview));
    }

    nodesByID.reserve(sorted.size() * 2 + 16);
    for (const Folder& folder : std::as_const(folders)) {
        roots.append(folder.id);
        Node folderNode { folder.id, std::nullopt, 0, Node::Kind::folder, std::nullopt, folder.title, folder.subtitle, 0, std::nullopt, {} };
        for (const File& file : folder.files) {
            Node fileNode { file.id, folder.id, 1, Node::Kind::file, std::nullopt, file.document.displayName, file.document.id.rawValue, 0, std::nullopt, {} };
            for (const Symbol& symbol : file.symbols) {
                Node symbolNode { symbol.id, file.id, 2, Node::Kind::symbol, symbol.kind, symbol.title, symbol.subtitle, symbol.references.size(), std::nullopt, {} };
                for (const Reference& reference : symbol.references) {
                    symbolNode.children.append(reference.id);
                    nodesByID.insert(reference.id,
                        Node { reference.id, symbol.id, 3, Node::Kind::reference, std::nullopt, reference.title, reference.subtitle, 0, reference.location, {} });
                }
                fileNode.children.append(symbol.id);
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

void BasicEditorReferencesTree::walk(const QSet<QString>* expanded, const std::function<bool(const Node&)>& visit) const
{
    const std::function<bool(const QString&)> step = [&](const QString& id) {
        const auto found = nodesByID.constFind(id);
        if (found == nodesByID.cend())
            return true;
        if (!visit(*found))
            return false;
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
    walk(nullptr, [&](const Node& node) {
        if (node.kind == Node::Kind::reference)
            first = node.id;
        return !first;
    });
    return first;
}

} // namespace EditorUI
