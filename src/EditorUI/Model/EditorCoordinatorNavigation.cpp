// Definitions and references of EditorCoordinator: provider requests with generations, the
// request kept while a language server connects, opening a location here or through the host,
// and the excerpts the references panel shows, built on a worker.
#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorEngine/TextBuffer.h"

#include "FileSystemInfrastructure/TextFileReader.h"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QUrl>
#include <QUuid>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

namespace {

// Exactly 4 * 1024 * 1024 bytes still pass. previewText compares it twice, with the reported size
// and with the bytes really read.
constexpr qint64 previewFileByteLimit = 4'194'304;

// Decides where symbol() ends a word. Combining marks count, so a letter followed by a separate
// accent stays one word.
bool isIdentifierUnit(char16_t unit)
{
    // A single half of a surrogate pair cannot be classified, so letters outside the basic plane
    // end a word.
    if (QChar::isSurrogate(unit))
        return false;
    if (unit == u'_' || unit == u'$')
        return true;
    const QChar c(unit);
    return c.isLetterOrNumber() || c.isMark();
}

// The local file a location's URI names, its path cleaned; none for other URIs.
std::optional<QString> localFilePath(const std::optional<QString>& uri)
{
    // The cleaned path is also the cache key in referencePreviews, so "/a/./b.cpp" and "/a/b.cpp"
    // are read once.
    if (!uri)
        return std::nullopt;
    const QUrl url(*uri, QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    return QDir::cleanPath(url.toLocalFile());
}

// Tells the host where to load a location from: a file when the URI is local, otherwise a virtual
// document named by the URI or, without one, by the document's id.
EditorDocumentSource sourceFor(const EditorLocationFields& location)
{
    if (const auto path = localFilePath(location.uri))
        return EditorDocumentSource::file(*path);
    return EditorDocumentSource::virtualDocument(location.uri ? *location.uri : location.document.id.rawValue);
}

// Whether the file, its links resolved, lies inside one of the folders.
bool insideRoots(const QString& path, const QStringList& roots)
{
    // canonicalFilePath is empty for a path that does not exist, so such a file counts as outside.
    // Resolving both sides also stops a link within a root from leading out of it.
    const QString file = QFileInfo(path).canonicalFilePath();
    if (file.isEmpty())
        return false;
    for (const QString& root : roots) {
        const QString folder = QFileInfo(root).canonicalFilePath();
        // The added slash keeps "/work/app2/x" from matching the root "/work/app". The root "/"
        // needs its own case, since with a slash added it would be "//", which no canonical path
        // starts with here.
        if (!folder.isEmpty() && (file.startsWith(folder + u'/') || (folder == QStringLiteral("/") && file.startsWith(folder))))
            return true;
    }
    return false;
}

// A referenced file's text: empty when it is outside the roots, larger than 4 MiB, not a regular
// file (a pipe or a device would never end), unreadable or not UTF-8.
TextBuffer previewText(const QString& path, const QStringList& roots)
{
    if (!insideRoots(path, roots))
        return TextBuffer();
    const QFileInfo info(path);
    if (info.size() > previewFileByteLimit)
        return TextBuffer();
    TextBuffer::Utf8Decoder decoder;
    // The file may have grown since its size was read.
    qint64 read = 0;
    // Bytes arrive in pieces. Once the total passes the limit the pieces are counted but no longer
    // decoded, so the text held in memory stays bounded, and the total then makes the result
    // empty.
    if (FileSystemInfrastructure::TextFileReader::read(QFile::encodeName(path), [&](QByteArrayView bytes) {
            read += bytes.size();
            if (read <= previewFileByteLimit)
                decoder.decode(bytes);
        })
        || read > previewFileByteLimit)
        return TextBuffer();
    // Positions from a server count from the first character after the mark.
    TextBuffer text = decoder.finish();
    text.takeByteOrderMark();
    return text;
}

} // namespace

// The identifier touching the offset, for titles and messages. It scans both ways, so in
// "foo(bar)" offset 3, just after the word, gives "foo" and offset 4 gives "bar". With no
// identifier on either side, as at offset 8, it gives the word "symbol".
QString EditorCoordinator::symbol(qint64 offset) const
{
    const TextBuffer& text = buffer();
    const qint64 length = text.utf16Length();
    const qint64 at = std::clamp<qint64>(offset, 0, length);
    qint64 start = at;
    qint64 end = at;
    while (start > 0 && isIdentifierUnit(text.unitAt(start - 1)))
        --start;
    while (end < length && isIdentifierUnit(text.unitAt(end)))
        ++end;
    return start == end ? QStringLiteral("symbol") : text.substring(start, end - start);
}

// Forgets requests waiting for a provider and makes running ones stale: their finished handlers
// compare generations and return without touching the state. The preview worker is told to stop as
// well, since a new generation alone would let it go on reading files.
void EditorCoordinator::clearPendingNavigation()
{
    ++definitionRequestGeneration_;
    ++referenceRequestGeneration_;
    pendingDefinitionOffset_.reset();
    pendingReferenceRequest_.reset();
    if (referencePreviewCancelled_)
        referencePreviewCancelled_->store(true);
}

void EditorCoordinator::setDefinitionProvider(std::shared_ptr<DefinitionProvider> provider)
{
    // Answers still on their way from the previous provider no longer match and are dropped.
    ++definitionRequestGeneration_;
    definitionProvider_ = std::move(provider);
    if (!definitionProvider_) {
        pendingDefinitionOffset_.reset();
        return;
    }
    // The exchange empties the slot first, so a kept request is replayed once. The queued call
    // runs from the event loop, after the caller of this setter has returned.
    if (const auto offset = std::exchange(pendingDefinitionOffset_, std::nullopt))
        QMetaObject::invokeMethod(this, [this, at = *offset] { requestDefinition(at); }, Qt::QueuedConnection);
}

void EditorCoordinator::setReferenceProvider(std::shared_ptr<ReferenceProvider> provider)
{
    ++referenceRequestGeneration_;
    if (referencePreviewCancelled_)
        referencePreviewCancelled_->store(true);
    referenceProvider_ = std::move(provider);
    // Without a provider nothing can fill the panel, so it closes and the kept request goes too.
    if (!referenceProvider_) {
        pendingReferenceRequest_.reset();
        referencesState_ = EditorReferencesState::closed();
        publish();
        return;
    }
    if (const auto pending = std::exchange(pendingReferenceRequest_, std::nullopt))
        QMetaObject::invokeMethod(
            this, [this, request = *pending] { requestReferences(request.offset, request.includeDeclaration); }, Qt::QueuedConnection);
}

// Only the newest request may act. If request 5 is still running when request 6 starts, the
// handler of 5 finds 6 in the counter, deletes its watcher and returns, so a slow answer cannot
// move the caret late.
void EditorCoordinator::requestDefinition(qint64 offset)
{
    const qint64 generation = ++definitionRequestGeneration_;
    if (!definitionProvider_) {
        if (languageServerConnecting()) {
            // Kept as given and clamped on replay, against the text of that moment. A later
            // request overwrites it, so at most one waits.
            pendingDefinitionOffset_ = offset;
            return;
        }
        definitionLocations_.clear();
        publish();
        if (navigationFeedbackHandler)
            navigationFeedbackHandler(tr("Go to Definition unavailable"));
        return;
    }
    // The offset, the line and column and the text handed to the provider all come from this one
    // snapshot, so they agree even if the user types on.
    const TextBuffer snapshot = buffer();
    const qint64 at = snapshot.clampedOffset(offset);
    const QString identifier = symbol(at);
    auto* watcher = new QFutureWatcher<QList<EditorDefinitionLocation>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, identifier] {
        watcher->deleteLater();
        if (generation != definitionRequestGeneration_)
            return;
        // A cancelled future finishes without a result, and result() must not be called on it. It
        // is treated as no definition found.
        definitionLocations_ = watcher->future().isResultReadyAt(0) ? watcher->future().result() : QList<EditorDefinitionLocation>();
        publish();
        if (!definitionLocations_.isEmpty())
            openDefinitionLocation(definitionLocations_.first());
        if (navigationFeedbackHandler)
            navigationFeedbackHandler(definitionLocations_.isEmpty() ? tr("No definition found for %1").arg(identifier)
                                                                     : tr("Opened definition for %1").arg(identifier));
    });
    // Set after connecting, so a future that is already finished still reaches the handler.
    watcher->setFuture(definitionProvider_->definitions(EditorDefinitionRequest { document_, snapshot.lineColumn(at) }, snapshot));
}

void EditorCoordinator::goToDefinitionAtCaret() { requestDefinition(session_.selection().location); }

// Runs in two stages under one generation: the provider finds the locations, then a worker builds
// their excerpts. Each stage checks the generation before going on, and the panel gets both
// results together.
void EditorCoordinator::requestReferences(qint64 offset, bool includeDeclaration)
{
    const qint64 generation = ++referenceRequestGeneration_;
    if (referencePreviewCancelled_)
        referencePreviewCancelled_->store(true);
    const TextBuffer snapshot = buffer();
    const qint64 at = snapshot.clampedOffset(offset);
    const QString title = tr("References to %1").arg(symbol(at));
    if (!referenceProvider_) {
        if (languageServerConnecting()) {
            // The panel shows its loading state meanwhile, and setReferenceProvider replays the
            // request when the server is there.
            pendingReferenceRequest_ = PendingReferenceRequest { at, includeDeclaration };
            referencesState_.beginLoading(title);
        } else {
            // No provider is coming, so the panel opens with an empty list instead of loading
            // forever.
            referencesState_.present(title, {}, {});
        }
        publish();
        return;
    }
    referencesState_.beginLoading(title);
    publish();
    auto* watcher = new QFutureWatcher<QList<EditorReferenceLocation>>(this);
    // The snapshot is captured for the excerpts: the locations refer to that text, not to what the
    // buffer holds after later edits.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, title, snapshot] {
        watcher->deleteLater();
        if (generation != referenceRequestGeneration_)
            return;
        const QList<EditorReferenceLocation> locations
            = watcher->future().isResultReadyAt(0) ? watcher->future().result() : QList<EditorReferenceLocation>();
        // The panel stays loading until the excerpts are ready too.
        auto cancelled = std::make_shared<std::atomic_bool>(false);
        // The flag is shared by the coordinator, which sets it, and the worker, which polls it.
        // The functions here that set it also raise the generation, so the empty result of a
        // stopped worker is not presented.
        referencePreviewCancelled_ = cancelled;
        auto* previews = new QFutureWatcher<QHash<QString, EditorReferencePreview>>(this);
        connect(previews, &QFutureWatcherBase::finished, this, [this, previews, generation, title, locations] {
            previews->deleteLater();
            if (generation != referenceRequestGeneration_)
                return;
            referencePreviewCancelled_.reset();
            referencesState_.present(title, locations, previews->future().result());
            publish();
        });
        // The worker captures values and not the coordinator. The roots are collected here, before
        // the task starts, on the coordinator's side.
        previews->setFuture(QtConcurrent::run([locations, id = document_.id, snapshot, roots = referencePreviewRoots(), cancelled] {
            return referencePreviews(locations, id, snapshot, roots, [cancelled] { return cancelled->load(); });
        }));
    });
    watcher->setFuture(
        referenceProvider_->references(EditorReferenceRequest { document_, snapshot.lineColumn(at), includeDeclaration }, snapshot));
}

void EditorCoordinator::findReferencesAtCaret() { requestReferences(session_.selection().location, true); }

void EditorCoordinator::closeReferences()
{
    // Without this an answer still under way would open the panel again.
    ++referenceRequestGeneration_;
    if (referencePreviewCancelled_)
        referencePreviewCancelled_->store(true);
    referencesState_ = EditorReferencesState::closed();
    publish();
}

void EditorCoordinator::closeReferencesFocusingEditor()
{
    closeReferences();
    requestFocus(FocusManagement::FocusReason::userInteraction());
}

void EditorCoordinator::openDefinitionLocation(const EditorDefinitionLocation& location)
{
    if (location.document.id == document_.id) {
        selectRange(location.range, RevealPlacement::top);
        return;
    }
    sendHostCommand(EditorHostCommand { EditorOpenDocumentRequest { location.document, sourceFor(location), location.range } });
}

void EditorCoordinator::openReferenceLocation(const EditorReferenceLocation& location)
{
    if (location.document.id == document_.id) {
        selectRange(location.range, RevealPlacement::top);
        // The editor takes the keys back from the references panel.
        requestFocus(FocusManagement::FocusReason::openReference());
        return;
    }
    sendHostCommand(EditorHostCommand { EditorOpenDocumentRequest { location.document, sourceFor(location), location.range } });
}

void EditorCoordinator::sendHostCommand(const EditorHostCommand& command)
{
    if (hostCommandHandler)
        hostCommandHandler(command);
}

// An empty file also gives none, because previewText reports its failures as an empty text.
std::optional<TextBuffer> EditorCoordinator::referencedFileText(const std::optional<QString>& uri, const QStringList& roots)
{
    const auto path = localFilePath(uri);
    if (!path)
        return std::nullopt;
    TextBuffer text = previewText(*path, roots);
    if (text.utf16Length() == 0)
        return std::nullopt;
    return text;
}

// Excerpts by location id. It uses nothing but its arguments, which lets requestReferences run it
// on a worker. When cancelled it returns an empty hash, not a partial one.
QHash<QString, EditorReferencePreview> EditorCoordinator::referencePreviews(const QList<EditorReferenceLocation>& locations,
    const EditorDocumentID& currentDocumentID, const TextBuffer& buffer, const QStringList& roots, const std::function<bool()>& cancelled)
{
    QHash<QString, EditorReferencePreview> previews;
    QHash<QString, TextBuffer> files;
    for (const EditorReferenceLocation& location : locations) {
        if (cancelled && cancelled())
            return {};
        TextBuffer text;
        // The open document comes from the given buffer, since its text may differ from the file
        // on disk.
        if (location.document.id == currentDocumentID) {
            text = buffer;
        } else if (const auto path = localFilePath(location.uri)) {
            const auto known = files.constFind(*path);
            if (known != files.constEnd()) {
                text = *known;
            } else if (!(cancelled && cancelled())) {
                text = previewText(*path, roots);
                // Failures are stored too, as empty texts, so twenty references into an unreadable
                // file try it once.
                files.insert(*path, text);
            }
        }
        EditorReferencePreview preview = EditorReferencePreview::build(location, text);
        // Locations without an excerpt get no entry. They still reach the panel through the list
        // of locations.
        if (!preview.lines.isEmpty())
            previews.insert(preview.locationID, std::move(preview));
    }
    return previews;
}

} // namespace EditorUI
