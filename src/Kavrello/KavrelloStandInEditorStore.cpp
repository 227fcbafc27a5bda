/*
 * Keeps a record for each workspace area and shows in its view either the last file opened or a
 * diff. Opening a file raises the area's generation, decodes the text on a worker thread, puts it
 * into the area's coordinator back on the main thread, and touches the view one event-loop turn
 * later. Showing a diff raises the same counter, so whichever request came last wins over reads
 * still under way. The record, not the widget, is the source of truth: refreshView and rebuildDiff
 * fill the view from it, so content can arrive before a widget exists.
 */
#include "Kavrello/KavrelloStandInEditorStore.h"

#include "Kavrello/KavrelloStandInEditorView.h"

#include "EditorUI/Diff/DiffViewStateStore.h"
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorEngine/TextBuffer.h"

#include "FileSystemInfrastructure/TextFileReader.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

namespace Kavrello {

using FileSystemInfrastructure::TextFileReader;

// Both callbacks look up the active area when they are called, so the single workbench follows a
// change of area without being told.
KavrelloStandInEditorStore::KavrelloStandInEditorStore()
    : workbench_([this]() -> EditorUI::EditorCoordinator* { return activeAreaID() ? coordinator(*activeAreaID()) : nullptr; },
          [this]() -> QWidget* {
              // With no active area the lookup yields constEnd, so that case and an area without a
              // record share the one null result below.
              const auto found = activeAreaID() ? areas_.constFind(*activeAreaID()) : areas_.constEnd();
              return found == areas_.constEnd() ? nullptr : (*found)->view.data();
          })
{
}

// The same workbench object answers for whichever area is active; null means that no area is.
KavrelloEditorWorkbenchInterface* KavrelloStandInEditorStore::activeWorkbench()
{
    return activeAreaID() ? &workbench_ : nullptr;
}

KavrelloStandInEditorStore::~KavrelloStandInEditorStore() = default;

KavrelloStandInEditorStore::Area& KavrelloStandInEditorStore::area(const QUuid& id)
{
    // operator[] inserts a null pointer for an unknown id, which the next step fills. The record
    // lives on the heap, so a reference to it stays valid when a later insertion makes the hash
    // move its entries.
    auto& slot = areas_[id];
    if (!slot)
        slot = std::make_shared<Area>();
    return *slot;
}

EditorUI::EditorCoordinator* KavrelloStandInEditorStore::coordinator(const QUuid& areaID) const
{
    // constFind leaves the hash untouched: asking about an area must not create one, as area()
    // would.
    const auto found = areas_.constFind(areaID);
    return found == areas_.constEnd() ? nullptr : (*found)->coordinator.get();
}

QString KavrelloStandInEditorStore::error(const QUuid& areaID) const
{
    // An area with no record also gives an empty string, so an empty error does not prove that a
    // file is shown.
    const auto found = areas_.constFind(areaID);
    return found == areas_.constEnd() ? QString() : (*found)->error;
}

// Starts the read and returns at once; the outcome arrives through fileOpened. With no active
// area, or a URL that is not a local file, nothing happens and no signal follows.
void KavrelloStandInEditorStore::openFileInActiveArea(const QUrl& file, const std::optional<KavrelloOrderedTextRange>& selection, bool)
{
    const std::optional<QUuid> areaID = activeAreaID();
    if (!areaID || !file.isLocalFile())
        return;
    // The number is taken before the read starts. If two opens get 1 and 2 and the first read ends
    // last, its 1 no longer equals 2 and its text is dropped.
    const qint64 generation = ++area(*areaID).generation;
    const QString path = file.toLocalFile();
    using Result = std::expected<EditorEngine::TextBuffer, TextFileReader::Error>;
    // The store is the watcher's parent, so a store destroyed during a read takes the watcher and
    // its callback with it.
    auto* watcher = new QFutureWatcher<Result>(this);
    // Connected before setFuture so that a read that ends quickly cannot finish unnoticed. The
    // area id is copied because another area may be active by then.
    QObject::connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id = *areaID, generation, path, selection] {
        // Requested first so that the early return for an outdated read frees the watcher too, and
        // deferred because the watcher is still emitting its signal.
        watcher->deleteLater();
        Area& target = area(id);
        // A later open in the same area wins.
        if (generation != target.generation)
            return;
        const Result result = watcher->future().result();
        if (!result) {
            target.error = tr("Cannot open %1: %2").arg(QFileInfo(path).fileName(), TextFileReader::message(result.error()));
        } else {
            target.error.clear();
            // refreshView picks the page by this flag, so clearing it lets the text replace a
            // diff.
            target.showsDiff = false;
            const auto descriptor = EditorDomain::EditorDocumentDescriptor::file(path);
            // The first file read successfully creates the coordinator; later ones swap the
            // document inside it. The coordinator's address stays the same, so the view keeps its
            // editor widget.
            if (!target.coordinator) {
                target.coordinator = std::make_unique<EditorUI::EditorCoordinator>(*result, descriptor, EditorEngine::EditorThemeMode::system, false);
                // setEditorThemeSelection reaches just the coordinators that exist when it is
                // called, so a new one has to be given the stored choice here.
                target.coordinator->applyThemeSelection(themeSelection_, std::nullopt);
                connectCoordinator(id, *target.coordinator);
            } else {
                target.coordinator->replaceDocument(*result, descriptor);
            }
            // Selected after the document is in place, because the positions refer to the new
            // text.
            if (selection)
                target.coordinator->selectRange(EditorDomain::EditorRange(EditorDomain::EditorPosition(selection->startLine, selection->startColumn),
                    EditorDomain::EditorPosition(selection->endLine, selection->endColumn)));
        }
        // The editor's widgets are made and shown on the next turn of the event loop: the model
        // and the view of a large file are two pieces of main-thread work, not one.
        QMetaObject::invokeMethod(
            this,
            [this, id, generation] {
                // Checked again because another file or diff may have been asked for between the
                // two turns; the newer request then does its own refresh and signal.
                if (generation != area(id).generation)
                    return;
                // The view is filled before the area is made visible and the signal goes out, so
                // listeners find the new content in place.
                refreshView(id);
                if (hooks().editorVisibilitySetter)
                    hooks().editorVisibilitySetter(id, true);
                Q_EMIT fileOpened(id);
            },
            Qt::QueuedConnection);
    });
    // The worker gets its own copy of the encoded path and no pointer to the store, so it does not
    // depend on the store outliving the read.
    const QByteArray encoded = QFile::encodeName(path);
    watcher->setFuture(QtConcurrent::run([encoded]() -> Result {
        return TextFileReader::decode<EditorEngine::TextBuffer::Utf8Decoder>(encoded);
    }));
}

void KavrelloStandInEditorStore::connectCoordinator(const QUuid& areaID, EditorUI::EditorCoordinator& coordinator)
{
    // The handlers are stored in the coordinator, so they hold a guarded pointer that turns null
    // if the store goes first.
    const QPointer<KavrelloStandInEditorStore> self(this);
    coordinator.navigationFeedbackHandler = [self, areaID](const QString& text) {
        if (!self)
            return;
        // The view is looked up for each message, so a widget made later for the area gets it;
        // without a widget the message is dropped.
        if (const auto& view = self->area(areaID).view)
            view->showFeedback(text);
    };
    // The text taking the keyboard makes the editor the window's focused place, so the editor's
    // chords (find, go to line) reach it.
    coordinator.onFocusAdopted = [self] {
        if (self && self->hooks().textFocusAdoptedHandler)
            self->hooks().textFocusAdoptedHandler();
    };
    // A definition in another file opens it here, in its place.
    coordinator.hostCommandHandler = [self](const EditorDomain::EditorHostCommand& command) {
        // Two variants are unpacked: the command must be a request to open a document, and its
        // source must be a file. Anything else is ignored.
        const auto* open = std::get_if<EditorDomain::EditorOpenDocumentRequest>(&command.value);
        const auto* file = open ? std::get_if<EditorDomain::EditorDocumentSource::File>(&open->source.value) : nullptr;
        if (!self || !file)
            return;
        std::optional<KavrelloOrderedTextRange> selection;
        if (const auto& range = open->initialSelection)
            selection = KavrelloOrderedTextRange { int(range->start.line), int(range->start.column), int(range->end.line), int(range->end.column) };
        self->openFileInActiveArea(QUrl::fromLocalFile(file->path), selection, true);
    };
}

// Text editors change at once. The value is also kept for coordinators created later and for diff
// views, which read it when they are built.
void KavrelloStandInEditorStore::setEditorThemeSelection(const QString& rawValue)
{
    themeSelection_ = rawValue;
    for (const auto& area : std::as_const(areas_)) {
        if (area->coordinator)
            area->coordinator->applyThemeSelection(rawValue, std::nullopt);
    }
}

// The widget is made without a parent, so the caller has to give it one or delete it. The area
// tracks it through a QPointer, which clears when the widget dies, and the refresh shows whatever
// the area already holds.
QWidget* KavrelloStandInEditorStore::makeEditorWidget(const QUuid& areaID)
{
    auto* view = new KavrelloStandInEditorView();
    area(areaID).view = view;
    refreshView(areaID);
    return view;
}

void KavrelloStandInEditorStore::refreshView(const QUuid& id)
{
    Area& target = area(id);
    // Without a widget the state just waits in the record until makeEditorWidget calls here again.
    if (!target.view)
        return;
    if (target.showsDiff)
        rebuildDiff(id);
    else
        target.view->show(target.coordinator.get(), target.error);
}

bool KavrelloStandInEditorStore::openComparison(const EditorDomain::EditorComparisonDocument& document)
{
    // The lambda may capture the argument by reference because it runs before showDiffInActiveArea
    // returns.
    showDiffInActiveArea([&document](Area& target) {
        target.comparison = document;
        // An area holds a comparison or a bundle, not both: rebuildDiff tests the bundle first, so
        // one left behind would hide the comparison.
        target.bundle.reset();
    });
    return true;
}

bool KavrelloStandInEditorStore::openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle)
{
    const std::optional<QUuid> areaID = activeAreaID();
    if (!areaID)
        return true;
    Area& target = area(*areaID);
    // The loaded review follows its loading placeholder in the same view.
    auto* shown = target.view ? qobject_cast<EditorUI::MultibufferAllChangesView*>(target.view->diff()) : nullptr;
    // A bundle with the id of the one on screen updates that widget in place, while another id
    // goes through a full rebuild. The generation stays as it is here, so a file asked for in the
    // meantime still replaces the diff.
    if (target.showsDiff && shown && target.bundle && target.bundle->id == bundle.id) {
        target.bundle = bundle;
        shown->setBundle(bundle);
        target.view->setDiffTitle(bundle.title);
        Q_EMIT diffOpened(*areaID);
        return true;
    }
    showDiffInActiveArea([&bundle](Area& area) {
        area.bundle = bundle;
        area.comparison.reset();
    });
    return true;
}

void KavrelloStandInEditorStore::showDiffInActiveArea(const std::function<void(Area&)>& set)
{
    const std::optional<QUuid> areaID = activeAreaID();
    if (!areaID)
        return;
    Area& target = area(*areaID);
    set(target);
    target.showsDiff = true;
    // Drops a file read under way: one started as generation 3 finds 4 when it ends and leaves the
    // diff alone.
    ++target.generation;
    rebuildDiff(*areaID);
    if (hooks().editorVisibilitySetter)
        hooks().editorVisibilitySetter(*areaID, true);
    Q_EMIT diffOpened(*areaID);
}

// Makes a new widget on each call; the view deletes the previous one when it takes it over.
void KavrelloStandInEditorStore::rebuildDiff(const QUuid& id)
{
    Area& target = area(id);
    if (!target.view)
        return;
    using Mode = EditorDomain::EditorDiffViewMode;
    const bool sideBySide = target.diffMode == Mode::sideBySide;
    const auto theme = EditorEngine::EditorThemeMode::system;
    QWidget* view = nullptr;
    QString title;
    // One key per comparison or review, so a mode switch keeps the editor's place.
    if (target.bundle) {
        // Percent-encoding keeps the id in one path segment: "a/b" becomes "a%2Fb".
        const QString key = QStringLiteral("editor-workbench-diff://all-changes/") + QString::fromUtf8(QUrl::toPercentEncoding(target.bundle->id));
        view = new EditorUI::MultibufferAllChangesView(*target.bundle, theme, themeSelection_, target.diffMode, target.diffStates, key);
        title = target.bundle->title;
    } else if (target.comparison) {
        const QString key = QStringLiteral("editor-workbench-diff://comparison/") + QString::fromUtf8(QUrl::toPercentEncoding(target.comparison->id));
        // Both layouts get the same key and the same state store, which is what lets them share
        // the saved place.
        if (sideBySide)
            view = new EditorUI::EditorDiffPaneView(*target.comparison, true, theme, themeSelection_, std::nullopt, 0, target.diffStates, key);
        else
            view = new EditorUI::UnifiedDiffEditorView(*target.comparison, theme, themeSelection_, std::nullopt, 0, target.diffStates, key);
        title = target.comparison->title;
    } else {
        return;
    }
    const QPointer<KavrelloStandInEditorStore> self(this);
    target.view->showDiff(view, title, sideBySide, [self, id] {
        if (self)
            self->toggleDiffViewMode(id);
    });
}

// The mode belongs to the area and outlives the diff: flipped while a file is shown, it takes
// effect with the next diff.
void KavrelloStandInEditorStore::toggleDiffViewMode(const QUuid& id)
{
    Area& target = area(id);
    using Mode = EditorDomain::EditorDiffViewMode;
    target.diffMode = target.diffMode == Mode::sideBySide ? Mode::unified : Mode::sideBySide;
    if (target.showsDiff)
        rebuildDiff(id);
}

QWidget* KavrelloStandInEditorStore::diffView(const QUuid& areaID) const
{
    const auto found = areas_.constFind(areaID);
    // showsDiff can be set before a widget exists or after it was destroyed, so the view is tested
    // as well.
    if (found == areas_.constEnd() || !(*found)->showsDiff || !(*found)->view)
        return nullptr;
    return (*found)->view->diff();
}

} // namespace Kavrello
