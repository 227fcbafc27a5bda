/*
 * Turns a snapshot of the workspace index into palette entries, building them on a pool thread.
 * Each constructor ends up filling one stored function that yields an optional collection of
 * snapshots, so single roots, fixed snapshots and live sources share one path. A request calls
 * that function on the main thread, passes the value it gets to the global thread pool, and the
 * task there builds the list and finishes the future. The entry builders are static and work from
 * their argument alone, so they touch no provider state off the main thread.
 */
#include "CommandPaletteWorkspaceIndexing/WorkspaceIndexCommandPaletteProvider.h"

#include "AppMessaging/MainThread.h"
#include "DomainCoding/RawValues.h"

#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace CommandPaletteWorkspaceIndexing {

using namespace WorkspaceIndexingDomain;
using CommandPalette::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteAction;
using CommandPaletteDomain::CommandPaletteItemKind;
using CommandPaletteDomain::CommandPaletteMode;
using EditorDomain::EditorLanguageIdentifier;

namespace {

// The default case gives any language not listed here the plain document image, so a new language
// needs no change to work.
QString fileImage(EditorLanguageIdentifier language)
{
    switch (language) {
    case EditorLanguageIdentifier::swift:
        return QStringLiteral("swift");
    case EditorLanguageIdentifier::typescript:
    case EditorLanguageIdentifier::typescriptReact:
    case EditorLanguageIdentifier::javascript:
    case EditorLanguageIdentifier::javascriptReact:
        return QStringLiteral("curlybraces");
    case EditorLanguageIdentifier::python:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case EditorLanguageIdentifier::markdown:
        return QStringLiteral("doc.richtext");
    default:
        return QStringLiteral("doc.text");
    }
}

// With no default case, a compiler can warn when a new kind is added. Kinds that break out of the
// switch share the image returned below it.
QString symbolImage(WorkspaceSymbolKind kind)
{
    switch (kind) {
    case WorkspaceSymbolKind::class_:
    case WorkspaceSymbolKind::struct_:
    case WorkspaceSymbolKind::interface:
    case WorkspaceSymbolKind::type:
        return QStringLiteral("shippingbox");
    case WorkspaceSymbolKind::enum_:
        return QStringLiteral("list.bullet.rectangle");
    case WorkspaceSymbolKind::protocol:
        return QStringLiteral("puzzlepiece.extension");
    case WorkspaceSymbolKind::function:
    case WorkspaceSymbolKind::method:
        return QStringLiteral("function");
    case WorkspaceSymbolKind::namespace_:
        return QStringLiteral("folder");
    case WorkspaceSymbolKind::variable:
    case WorkspaceSymbolKind::constant:
    case WorkspaceSymbolKind::unknown:
        break;
    }
    return QStringLiteral("number");
}

// The last non-empty piece of a "/"-separated path; the whole path when it has none.
QString lastPiece(const QString& path)
{
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == u'/')
        --end;
    // Besides covering "" and "///", this return keeps `end - 1` from being -1 below, which
    // lastIndexOf would read as "start at the last character".
    if (end == 0)
        return path;
    // For "src/app/" end is 7, the slash before it is at 3, so start is 4 and the piece is "app".
    // With no slash lastIndexOf gives -1 and start becomes 0, which keeps the whole name.
    const qsizetype start = path.lastIndexOf(u'/', end - 1) + 1;
    return path.sliced(start, end - start);
}

// Runs on a pool thread, on a snapshot the task owns. A mode other than the two handled gives an
// empty list.
QList<CommandPaletteItem> itemsOf(const WorkspaceIndexCollectionSnapshot& collection, CommandPaletteMode mode)
{
    QList<CommandPaletteItem> items;
    if (mode == CommandPaletteMode::files) {
        const QList<WorkspaceIndexedFile> files = collection.allFiles();
        items.reserve(files.size());
        for (const WorkspaceIndexedFile& file : files)
            items.append(WorkspaceIndexCommandPaletteProvider::fileItem(file));
    } else if (mode == CommandPaletteMode::symbols) {
        const QList<WorkspaceIndexedSymbol> symbols = collection.allSymbols();
        items.reserve(symbols.size());
        for (const WorkspaceIndexedSymbol& symbol : symbols)
            items.append(WorkspaceIndexCommandPaletteProvider::symbolItem(symbol));
    }
    return items;
}

WorkspaceIndexCollectionSnapshot collectionOf(const WorkspaceIndexSnapshot& snapshot)
{
    WorkspaceIndexCollectionSnapshot collection;
    collection.snapshots.insert(snapshot.workspace.id, snapshot);
    return collection;
}

} // namespace

WorkspaceIndexCommandPaletteProvider::WorkspaceIndexCommandPaletteProvider(CollectionSnapshotProvider collectionSnapshotProvider)
    : snapshotProvider_(std::move(collectionSnapshotProvider))
{
}

// A single root is wrapped as a collection of one, so it takes the same path as many.
WorkspaceIndexCommandPaletteProvider::WorkspaceIndexCommandPaletteProvider(WorkspaceIndexSnapshot snapshot)
    : WorkspaceIndexCommandPaletteProvider(WorkspaceIndexCollectionSnapshot(collectionOf(snapshot)))
{
}

// The function keeps the snapshot and hands out a copy at each request, so this provider goes on
// showing the index as it was at construction.
WorkspaceIndexCommandPaletteProvider::WorkspaceIndexCommandPaletteProvider(WorkspaceIndexCollectionSnapshot collectionSnapshot)
    : snapshotProvider_([collectionSnapshot = std::move(collectionSnapshot)] { return std::optional(collectionSnapshot); })
{
}

WorkspaceIndexCommandPaletteProvider WorkspaceIndexCommandPaletteProvider::fromSnapshotProvider(SnapshotProvider snapshotProvider)
{
    // `snapshotProvider` is not called here but at each request. When it has nothing, the empty
    // optional is passed on and items() answers with an empty list.
    return WorkspaceIndexCommandPaletteProvider(CollectionSnapshotProvider(
        [snapshotProvider = std::move(snapshotProvider)]() -> std::optional<WorkspaceIndexCollectionSnapshot> {
            if (std::optional<WorkspaceIndexSnapshot> snapshot = snapshotProvider())
                return collectionOf(*snapshot);
            return std::nullopt;
        }));
}

QFuture<QList<CommandPaletteItem>> WorkspaceIndexCommandPaletteProvider::items(const CommandPalette::CommandPaletteQuery& query)
{
    const CommandPaletteMode mode = query.mode;
    if (mode != CommandPaletteMode::files && mode != CommandPaletteMode::symbols)
        return QtFuture::makeReadyFuture(QList<CommandPaletteItem> {});

    // QPromise can only be moved, while the pool's start() takes a std::function, whose callable
    // must be copyable; hence the shared pointer. Should the last copy go away before finish(),
    // the promise's destructor cancels the future, so nobody waits on it for ever.
    auto promise = std::make_shared<QPromise<QList<CommandPaletteItem>>>();
    promise->start();
    QFuture<QList<CommandPaletteItem>> future = promise->future();
    // The snapshot is a value taken on the main thread; thousands of entries are built off it.
    auto build = [promise, mode](std::optional<WorkspaceIndexCollectionSnapshot> snapshot) {
        if (!snapshot) {
            // No snapshot still counts as a result, an empty list: a future finished without one
            // would look like a cancelled run to Common::whenFinished.
            promise->addResult(QList<CommandPaletteItem> {});
            promise->finish();
            return;
        }
        QThreadPool::globalInstance()->start([promise, mode, snapshot = std::move(*snapshot)] {
            promise->addResult(itemsOf(snapshot, mode));
            promise->finish();
        });
    };
    // On the main thread the snapshot is taken before this call returns; elsewhere the future may
    // be returned before that. The posted call holds a copy of the provider function and not
    // `this`, so it does not depend on this object still being there.
    if (AppMessaging::isMainThread())
        build(snapshotProvider_());
    else
        AppMessaging::postToMainThread([provider = snapshotProvider_, build] { build(provider()); });
    return future;
}

// For "src/main.cpp" the title is "main.cpp" and the subtitle the whole relative path. The action
// takes the absolute path, so opening the file does not need its root.
CommandPaletteItem WorkspaceIndexCommandPaletteProvider::fileItem(const WorkspaceIndexedFile& file)
{
    const QString language = DomainCoding::rawValue(file.language);
    CommandPaletteItem item;
    item.id = { QStringLiteral("file:") + file.relativePath };
    item.title = lastPiece(file.relativePath);
    item.subtitle = file.relativePath;
    item.detail = language;
    item.systemImage = fileImage(file.language);
    item.kind = CommandPaletteItemKind::file;
    item.action = CommandPaletteAction::openFile(file.absolutePath);
    item.keywords = { file.relativePath, language };
    return item;
}

CommandPaletteItem WorkspaceIndexCommandPaletteProvider::symbolItem(const WorkspaceIndexedSymbol& symbol)
{
    const QString kind = DomainCoding::rawValue(symbol.kind);
    const WorkspaceSymbolLocation& location = symbol.location;
    CommandPaletteItem item;
    item.id = { QStringLiteral("symbol:") + symbol.id };
    item.title = symbol.name;
    // Reads like "src/main.cpp:12"; the line number is shown as stored, and the action below is
    // given the same one.
    item.subtitle = location.relativePath + u':' + QString::number(location.line);
    item.detail = kind;
    item.systemImage = symbolImage(symbol.kind);
    item.kind = CommandPaletteItemKind::symbol;
    item.action = CommandPaletteAction::openLocation(location.absolutePath, location.line, location.column);
    item.keywords = { symbol.name, kind, location.relativePath, DomainCoding::rawValue(symbol.language) };
    return item;
}

} // namespace CommandPaletteWorkspaceIndexing
