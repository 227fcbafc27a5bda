/*
 * Joins the changed files of a review into one text buffer shown by a single editor coordinator,
 * and maps its lines and offsets back to files. A load builds text and rows on a worker thread,
 * and `apply` then swaps them in on the model's own thread. An editable model also gets a text
 * store with one excerpt per file; while it exists, positions come from it, otherwise from the
 * values recorded at build time. Edits arrive from the coordinator, are handed to per-file
 * write-backs, and restart two timers that recolour syntax and diff marks once typing pauses.
 * `files_`, `writers_` and `builtTexts_` share one index per file.
 */
#include "EditorUI/Diff/MultibufferEditorModel.h"

#include "EditorUI/Diff/ReviewCursor.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/EditorLanguageRegistry.h"
#include "EditorDomain/EditorLineDiff.h"
#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace EditorUI {

using EditorDomain::EditorComparisonDocument;
using EditorDomain::EditorWidgetRow;
using EditorDomain::HalfOpenRange;

namespace {

// Sums up a document set by ids and hunk counts, such as "a:2|b:1" for two documents. Texts are
// not part of it, so `load` treats documents with the same ids and hunk counts as already loaded;
// `reload` is the way to have them built regardless.
QString signature(const std::vector<EditorComparisonDocument>& documents)
{
    QStringList parts;
    for (const auto& document : documents)
        parts << document.id + u':' + QString::number(document.hunks.size());
    return parts.join(u'|');
}

// Must give the same name the builder gives its excerpts, because `apply` finds an excerpt's
// document by it.
QString documentKey(const EditorComparisonDocument& document)
{
    return EditorDomain::MultibufferBuilder::displayPath(document);
}

} // namespace

MultibufferEditorModel::MultibufferEditorModel(const std::vector<EditorComparisonDocument>& documents, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, bool editable, bool reversed, bool showsDeletionBlockText,
    std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey, QObject* parent)
    : QObject(parent)
    , editable_(editable)
    , reversed_(reversed)
    , stateStore_(std::move(stateStore))
    , stateKey_(stateKey)
{
    coordinator_ = std::make_unique<EditorCoordinator>(QString(), EditorDomain::EditorDocumentDescriptor::file(QStringLiteral("AllChanges")), themeMode,
        editable, [](const EditorDomain::EditorHostCommand&) { });
    if (themeSelectionRaw)
        coordinator_->applyThemeSelection(*themeSelectionRaw, std::nullopt);
    coordinator_->setShowsDeletionBlockText(showsDeletionBlockText);
    coordinator_->setUsesInlineGutter(true);
    // The buffer takes the first file's name: a README.md first is still a diff, not a preview.
    coordinator_->setShowsMarkdownViews(false);
    // The coordinator's callbacks hold a guarded pointer rather than `this`, so a call made after
    // the model is gone does nothing.
    const QPointer<MultibufferEditorModel> self(this);
    coordinator_->inlineGutterLineNumber = [self](qint64 line) -> std::optional<qint64> {
        return self ? self->gutterLineNumber(line) : std::nullopt;
    };
    connect(coordinator_.get(), &EditorCoordinator::changed, this, &MultibufferEditorModel::followCoordinator);
    // Both timers are single-shot and restarted by each new event, so a burst ends in one run.
    // Edits at 0, 100 and 200 ms lead to one syntax pass at about 320 ms and one diff recolouring
    // at about 350 ms.
    retokenizeTimer_ = new QTimer(this);
    retokenizeTimer_->setSingleShot(true);
    retokenizeTimer_->setInterval(120);
    connect(retokenizeTimer_, &QTimer::timeout, this, &MultibufferEditorModel::retokenize);
    recolourTimer_ = new QTimer(this);
    recolourTimer_->setSingleShot(true);
    recolourTimer_->setInterval(150);
    connect(recolourTimer_, &QTimer::timeout, this, &MultibufferEditorModel::recolourEdited);
    if (editable) {
        coordinator_->onAppliedEdit = [self](const EditorEngine::EditorDocumentSessionChange& change) {
            if (self)
                self->handleAppliedEdit(change.textChange);
        };
    }
    // The range is already in buffer lines, since the gap rows were shifted by their file's
    // offset, so its lower end can be looked up directly.
    coordinator_->onExpandGap = [self](const HalfOpenRange& range) {
        if (self)
            self->expandGapAtLine(range.lower);
    };
    coordinator_->onOpenFileDiff = [self](const QString& path) {
        if (self)
            Q_EMIT self->fileDiffRequested(path);
    };
    // Installs a keeper of the model's own until a host shares one. Null is refused by
    // `setKeptEdits`, so from here on `keeper_` can be used without a check.
    setKeptEdits(std::make_shared<DiffKeptEdits>());
    // The state the tab left, taken before this editor reports states of its own.
    if (stateStore_ && stateKey_)
        savedViewState_ = stateStore_->state(*stateKey_);
    // With both a store and a key, each reported view state is saved before it is followed;
    // without them it is only followed. The handler holds the store weakly, so the editor does not
    // keep it alive.
    if (stateStore_ && stateKey_) {
        coordinator_->viewStateChangeHandler = [weakStore = std::weak_ptr<DiffViewStateStore>(stateStore_), key = *stateKey_, self](
                                                   const EditorDomain::EditorViewState& state) {
            if (const auto store = weakStore.lock())
                store->setState(state, key);
            if (self)
                self->followCoordinator();
        };
    } else {
        coordinator_->viewStateChangeHandler = [self](const EditorDomain::EditorViewState&) {
            if (self)
                self->followCoordinator();
        };
    }
    // Starts the build only after all callbacks and the keeper are in place. The constructor
    // returns before any file is in the buffer; `changed` tells when the first build has been
    // applied.
    load(documents);
}

// Pending edits are written (each write-back flushes as it goes) before the editor goes; edits
// still kept aside stay with the keeper, which tells of them when it goes itself.
MultibufferEditorModel::~MultibufferEditorModel()
{
    // What the write-backs say as they go is theirs to report now, not this model's.
    for (const auto& writer : writers_) {
        // Cuts the signals first, because destroying a write-back flushes its pending text, and
        // the result would otherwise be reported to a model that is half torn down.
        if (writer && writer->writeBack)
            disconnect(writer->writeBack.get(), nullptr, this, nullptr);
    }
    writers_.clear();
}

void MultibufferEditorModel::load(const std::vector<EditorComparisonDocument>& documents)
{
    if (loadedSignature_ != signature(documents))
        load(std::make_shared<const std::vector<EditorComparisonDocument>>(documents));
}

void MultibufferEditorModel::reload(const std::vector<EditorComparisonDocument>& documents)
{
    reload(std::make_shared<const std::vector<EditorComparisonDocument>>(documents));
}

// Forgetting the loaded signature is what gets identical ids and hunk counts past the early return
// in `load`.
void MultibufferEditorModel::reload(Documents documents)
{
    loadedSignature_.reset();
    load(std::move(documents));
}

void MultibufferEditorModel::load(Documents documents)
{
    const QString loadSignature = signature(*documents);
    if (loadedSignature_ == loadSignature)
        return;
    // Recorded before the build starts, so asking again for the same documents meanwhile starts no
    // second build. `appliedSignature_` follows only when the result is swapped in; until then the
    // two can differ.
    loadedSignature_ = loadSignature;
    const bool reversed = reversed_;
    const bool editable = editable_;
    auto* watcher = new QFutureWatcher<Build>(this);
    // The watcher is a child of the model, so if the model goes first the finished handler does
    // not run and the result is dropped.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, loadSignature] {
        watcher->deleteLater();
        // A newer load wins over an older build finishing later.
        if (loadedSignature_ == loadSignature) {
            appliedSignature_ = loadSignature;
            apply(watcher->future().takeResult());
        }
    });
    // Everything that grows with the buffer is made here, so the main thread only swaps it in.
    watcher->setFuture(QtConcurrent::run([documents = std::move(documents), reversed, editable] {
        Build build;
        build.documents = documents;
        // The old side is built by turning each comparison round, so that the builder's "new" text
        // is the old text. What it then marks as added is really what the change removed, which
        // `apply` puts right by recolouring the decorations.
        if (reversed) {
            auto turned = std::make_shared<std::vector<EditorComparisonDocument>>();
            turned->reserve(documents->size());
            for (const auto& document : *documents)
                turned->push_back(document.reversed());
            build.documents = std::move(turned);
        }
        build.model = EditorDomain::MultibufferBuilder::build(*build.documents, reversed);
        build.text = EditorEngine::TextBuffer(build.model.text);
        // Only an editable buffer gets a store. Elsewhere in this class a null `store_` therefore
        // stands for a text that does not change between builds, so the positions recorded by
        // `apply` stay valid.
        if (editable) {
            QList<std::pair<QString, QString>> excerpts;
            for (const auto& excerpt : build.model.excerpts)
                excerpts.append({ excerpt.fileID, excerpt.projection.newText });
            build.store = std::make_shared<EditorEngine::MultibufferTextStore>(excerpts);
        }
        return build;
    }));
}

// Replaces everything tied to the previous buffer in one go. The order matters: old writers flush
// first, then the text and store go in, then the rows and folds that refer to their lines, then
// the per-file state, and `changed` is emitted last, when all of it agrees.
void MultibufferEditorModel::apply(Build build)
{
    const EditorDomain::MultibufferModel& model = build.model;
    // Kept as a member because `FileState::document` points into this vector for as long as the
    // build is shown.
    documents_ = std::move(build.documents);
    const auto& documents = *documents_;
    ++buildCount_;
    // Edits of the old buffer still waiting for their quiet period are written now.
    writers_.clear();
    // These are file indexes of the old buffer; a recolouring still waiting would apply them to
    // the wrong files of the new one.
    uncoloured_.clear();
    recolourTimer_->stop();
    refusals_.clear();
    isEmpty_ = model.excerpts.empty();
    QString path = QStringLiteral("AllChanges.txt");
    if (!documents.empty())
        path = documentKey(documents.front());
    coordinator_->setShowsFoldGutter(false);
    coordinator_->replaceDocument(build.text, EditorDomain::EditorDocumentDescriptor::file(path));
    store_ = std::move(build.store);
    if (store_)
        coordinator_->setMultibufferTextStore(store_);
    QList<EditorDomain::EditorLineDecoration> decorations(model.decorations.begin(), model.decorations.end());
    // In a turned build the lines marked as added are the old side's removed lines, so every
    // decoration is shown as a deletion. The same is done below for each file's own copy, which
    // later rebuilds use.
    if (reversed_) {
        for (auto& decoration : decorations)
            decoration.kind = EditorDomain::EditorDiffDecorationKind::deletion;
    }
    coordinator_->setLineDecorations(decorations);
    coordinator_->setDeletionBlocks(QList<EditorDomain::EditorDeletionBlock>(model.deletionBlocks.begin(), model.deletionBlocks.end()));
    coordinator_->setWidgetRows(QList<EditorWidgetRow>(model.widgetRows.begin(), model.widgetRows.end()));

    // The builder's file header rows carry each file's counts and note, in excerpt order.
    std::vector<const EditorWidgetRow::FileHeader*> headers;
    // Headers are paired with excerpts by position alone, so the builder has to emit one per
    // excerpt in the same order. An excerpt beyond the last header keeps its own title and has no
    // counts.
    for (const auto& row : model.widgetRows) {
        if (const auto* header = std::get_if<EditorWidgetRow::FileHeader>(&row.kind))
            headers.push_back(header);
    }
    files_.clear();
    editedDocuments_.clear();
    // The first document of each key and of each id.
    QHash<QString, qsizetype> byKey;
    QHash<QString, qsizetype> byID;
    // Runs from last to first so that a repeated key ends up with its first document: if documents
    // 0 and 2 share a key, 2 is inserted first and 0 then replaces it.
    for (size_t j = documents.size(); j-- > 0;) {
        byKey.insert(documentKey(documents[j]), qsizetype(j));
        byID.insert(documents[j].id, qsizetype(j));
    }
    qint64 charStart = 0;
    for (size_t i = 0; i < model.excerpts.size(); ++i) {
        const auto& excerpt = model.excerpts[i];
        FileState file;
        const auto matched = byKey.constFind(excerpt.fileID);
        const auto matchedID = matched == byKey.constEnd() ? byID.constFind(excerpt.fileID) : byID.constEnd();
        // The display path is tried first, then the document id. If neither is known, the file
        // points to an empty static document, so `file.document` is never null and later code
        // reads it unchecked.
        const qsizetype at = matched != byKey.constEnd() ? *matched : matchedID != byID.constEnd() ? *matchedID : -1;
        static const EditorComparisonDocument none;
        file.document = at >= 0 ? &documents[size_t(at)] : &none;
        if (file.document->right.editableDocumentID)
            file.path = file.document->right.editableDocumentID->rawValue;
        file.fileID = excerpt.fileID;
        file.display = excerpt.title;
        file.charStart = charStart;
        // An excerpt with text is followed by one break before the next, while an empty one takes
        // no characters. Texts of 5, 0 and 7 characters start at 0, 6 and 6.
        file.charLength = excerpt.projection.newText.size();
        if (file.charLength >= 1)
            charStart += file.charLength + 1;
        file.lineOffset = excerpt.lineStart - 1;
        file.lineCount = excerpt.lineCount;
        file.collapsedFolds = excerpt.projection.foldRanges;
        file.decorations = excerpt.projection.decorations;
        if (reversed_) {
            for (auto& decoration : file.decorations)
                decoration.kind = EditorDomain::EditorDiffDecorationKind::deletion;
        }
        file.deletionBlocks = excerpt.projection.deletionBlocks;
        if (i < headers.size()) {
            // The header's name: the file's path on either side of a side-by-side review.
            file.display = headers[i]->path;
            file.added = headers[i]->added;
            file.removed = headers[i]->removed;
            file.note = headers[i]->note;
            file.opensDiff = headers[i]->opensDiff;
        }
        files_.push_back(std::move(file));
    }
    // Writers are made lazily by `markEdited`; until a file's first edit its slot is null, so each
    // reader checks for that.
    writers_.resize(files_.size());
    builtTexts_.clear();
    for (const auto& excerpt : model.excerpts)
        builtTexts_.push_back(excerpt.projection.newText);

    QList<EditorEngine::FoldingRange> folds;
    for (const auto& range : model.foldRanges) {
        // Editor lines start at 1 and a range must not end before it starts, so a range of 0 to 5
        // becomes 1 to 5.
        const qint64 start = std::max<qint64>(range.lower, 1);
        folds.append(EditorEngine::FoldingRange(start, std::max(start, range.upper), EditorEngine::FoldingRange::Kind::indentation));
    }
    coordinator_->setExternalFoldingRanges(folds, true);
    changeLines_.clear();
    // Hunk header rows are the stops for `moveChange`. They are sorted so that stepping goes down
    // the buffer, and the cursor starts at -1, before the first stop.
    for (const auto& row : model.widgetRows) {
        if (row.isHunkHeader())
            changeLines_.push_back(row.anchorLine);
    }
    std::sort(changeLines_.begin(), changeLines_.end());
    changeCursor_ = -1;
    recomputeMatches();
    activeFile_ = files_.empty() ? QString() : files_.front().display;
    // Runs at once rather than through the timer, so a fresh build need not wait for its colours.
    retokenize();
    // The saved state is restored with the first build only, since a later one would throw the
    // reader back to where the tab was opened. It needs the text and folds set above to land on.
    if (!didSeedViewState_ && stateStore_ && stateKey_) {
        didSeedViewState_ = true;
        if (savedViewState_)
            coordinator_->restoreViewState(*savedViewState_);
    }
    Q_EMIT changed();
}

// Where a file is now. Line breaks typed in one file move all files below it, so anything that
// turns a file's line into a buffer line must ask here instead of using `FileState::lineOffset`.
// With a store, the line count is at least 1 even for an empty file.
MultibufferEditorModel::Positions MultibufferEditorModel::positions(qsizetype index) const
{
    const FileState& file = files_[size_t(index)];
    if (store_ && index < store_->excerptCount())
        return { store_->charStart(index), store_->length(index), store_->lineStart(index) - 1, std::max<qint64>(store_->displayLineCount(index), 1) };
    return { file.charStart, file.charLength, file.lineOffset, file.lineCount };
}

qint64 MultibufferEditorModel::collapsedCount() const
{
    qint64 count = 0;
    for (const auto& file : files_)
        count += qint64(file.collapsedFolds.size());
    return count;
}

qint64 MultibufferEditorModel::textLength() const
{
    return store_ ? store_->length() : coordinator_->buffer().utf16Length();
}

std::optional<qint64> MultibufferEditorModel::gutterLineNumber(qint64 line) const
{
    if (store_) {
        if (const auto location = store_->excerptLocation(line))
            return location->second;
        return std::nullopt;
    }
    for (const auto& file : files_) {
        if (file.lineOffset < line && line <= file.lineOffset + file.lineCount)
            return line - file.lineOffset;
    }
    return std::nullopt;
}

// Called for each coordinator change and view state, so it compares with the last values seen and
// emits `changed` only when the scroll position, sticky header or active file differ. A new
// visible range schedules a syntax pass, because a long buffer is coloured only around what is on
// screen.
void MultibufferEditorModel::followCoordinator()
{
    if (coordinator_->visibleLineRangeDiagnostic() != visibleLineRange_) {
        visibleLineRange_ = coordinator_->visibleLineRangeDiagnostic();
        if (visibleLineRange_)
            scheduleRetokenize();
    }
    bool changedAny = false;
    const double scrollY = coordinator_->scrollVerticalDiagnostic();
    if (scrollY != scrollY_ || coordinator_->stickyHeaderDiagnostic() != stickyHeader_) {
        scrollY_ = scrollY;
        stickyHeader_ = coordinator_->stickyHeaderDiagnostic();
        changedAny = true;
    }
    const qint64 caret = coordinator_->caretOffsetDiagnostic();
    std::optional<qsizetype> under;
    if (store_) {
        under = store_->excerptIndex(caret);
    } else {
        for (size_t i = 0; i < files_.size(); ++i) {
            const FileState& file = files_[i];
            // The end is inclusive, so a caret after the last character still belongs to the file:
            // 5 characters at 0 cover carets 0 to 5, and the next file starts at 6. Files without
            // an editable path or without text do not become active here.
            if (file.path && file.charLength >= 1 && file.charStart <= caret && caret <= file.charStart + file.charLength) {
                under = qsizetype(i);
                break;
            }
        }
    }
    if (under && size_t(*under) < files_.size() && files_[size_t(*under)].display != activeFile_) {
        activeFile_ = files_[size_t(*under)].display;
        changedAny = true;
    }
    if (changedAny)
        Q_EMIT changed();
}

// Makes the rows anew from each file's document and remaining folds, shifted to where the file is
// now. Needed after a fold opens, line breaks come or go, or the counts change.
void MultibufferEditorModel::rebuildWidgetRows()
{
    QList<EditorWidgetRow> rows;
    // The bands the file before anchored after its last line, as the builder counts them.
    qint64 trailingBands = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        const FileState& file = files_[i];
        const Positions at = positions(qsizetype(i));
        const qint64 offset = at.lineOffset;
        rows.append(EditorWidgetRow { offset + 1,
            EditorWidgetRow::FileHeader { file.display, file.added, file.removed, file.note, file.opensDiff, std::exchange(trailingBands, 0) } });
        const qint64 lines = file.lineCount == 0 ? 0 : at.lineCount;
        trailingBands = std::count_if(file.deletionBlocks.begin(), file.deletionBlocks.end(),
            [lines](const EditorDomain::EditorDeletionBlock& block) { return block.anchorLine > lines; });
        for (EditorWidgetRow row : EditorDomain::EditorComparisonUnifiedDiffBuilder::widgetRows(*file.document, file.collapsedFolds)) {
            // The per-file builder may add a header of its own; the one appended above already
            // stands for the file with its current counts.
            if (std::holds_alternative<EditorWidgetRow::FileHeader>(row.kind))
                continue;
            row.anchorLine += offset;
            if (auto* gap = std::get_if<EditorWidgetRow::Gap>(&row.kind))
                gap->expand = HalfOpenRange { gap->expand.lower + offset, gap->expand.upper + offset };
            rows.append(row);
        }
    }
    coordinator_->setWidgetRows(rows);
}

// Shifts copies, leaving the file-relative originals untouched, so repeated rebuilds do not add
// the offset twice.
void MultibufferEditorModel::rebuildDecorations()
{
    QList<EditorDomain::EditorLineDecoration> decorations;
    QList<EditorDomain::EditorDeletionBlock> blocks;
    for (size_t i = 0; i < files_.size(); ++i) {
        const qint64 offset = positions(qsizetype(i)).lineOffset;
        for (auto decoration : files_[i].decorations) {
            decoration.line += offset;
            decorations.append(decoration);
        }
        for (auto block : files_[i].deletionBlocks) {
            block.anchorLine += offset;
            blocks.append(block);
        }
    }
    coordinator_->setLineDecorations(decorations);
    coordinator_->setDeletionBlocks(blocks);
}

// Opens the gap the user clicked and reports its index, counted over the collapsed folds of all
// files from the top. The index is the one it had before opening, so another model with the same
// folds can pass it to `expandFold`, which does not report back and so cannot set off a loop.
void MultibufferEditorModel::expandGapAtLine(qint64 line)
{
    qint64 overall = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        const qint64 offset = positions(qsizetype(i)).lineOffset;
        for (const auto& fold : files_[i].collapsedFolds) {
            if (fold.lower + offset == line) {
                expandFoldAtLine(line);
                if (onExpandedFoldIndex)
                    onExpandedFoldIndex(overall);
                // Has to leave at once: `expandFoldAtLine` has erased from the list this loop
                // walks.
                return;
            }
            ++overall;
        }
    }
    expandFoldAtLine(line);
}

// Toggles the fold in the editor, then drops its record so that the gap row disappears. `line` is
// the fold's first line in the buffer. If no recorded fold starts there, the editor's toggle is
// all that happens.
void MultibufferEditorModel::expandFoldAtLine(qint64 line)
{
    coordinator_->setState(coordinator_->state().togglingFoldedLineStart(std::max<qint64>(line, 1)));
    for (size_t i = 0; i < files_.size(); ++i) {
        const qint64 offset = positions(qsizetype(i)).lineOffset;
        auto& folds = files_[i].collapsedFolds;
        const auto at = [&](const HalfOpenRange& fold) { return fold.lower + offset == line; };
        if (std::none_of(folds.begin(), folds.end(), at))
            continue;
        std::erase_if(folds, at);
        rebuildWidgetRows();
        Q_EMIT changed();
        return;
    }
}

void MultibufferEditorModel::expandFold(qint64 globalIndex)
{
    qint64 overall = 0;
    for (size_t i = 0; i < files_.size(); ++i) {
        for (const auto& fold : files_[i].collapsedFolds) {
            // With 2 folds in the first file and 3 in the second, index 3 is the second file's
            // second fold.
            if (overall++ == globalIndex) {
                expandFoldAtLine(fold.lower + positions(qsizetype(i)).lineOffset);
                return;
            }
        }
    }
}

void MultibufferEditorModel::expandFoldContainingLine(qint64 line)
{
    for (size_t i = 0; i < files_.size(); ++i) {
        const qint64 offset = positions(qsizetype(i)).lineOffset;
        for (const auto& fold : files_[i].collapsedFolds) {
            // A folded stretch keeps its first line in view.
            if (fold.lower + offset + 1 <= line && line <= fold.upper + offset) {
                expandFoldAtLine(fold.lower + offset);
                return;
            }
        }
    }
}

void MultibufferEditorModel::setSearchText(const QString& text)
{
    if (text == searchText_)
        return;
    searchText_ = text;
    recomputeMatches();
    Q_EMIT changed();
}

// Searches the whole text line by line, ignoring case and blanks around the query, so a match
// cannot span lines. Folded lines are searched too; `moveMatch` opens them. The cursor goes back
// to -1, as an old index has no meaning in the new list.
void MultibufferEditorModel::recomputeMatches()
{
    matches_.clear();
    matchCursor_ = -1;
    const QString query = searchText_.trimmed();
    if (query.isEmpty())
        return;
    const QStringList lines = coordinator_->text().split(u'\n');
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QString& line = lines[index];
        qsizetype from = 0;
        while (from < line.size()) {
            const qsizetype found = line.indexOf(query, from, Qt::CaseInsensitive);
            if (found < 0)
                break;
            // Lines and columns start at 1 and the end column is exclusive: "ab" in "xab" is found
            // at 1 and gives columns 2 to 4.
            matches_.push_back(Match { index + 1, found + 1, found + query.size() + 1 });
            // Goes on after the match, so matches do not overlap: "aa" is found once in "aaa".
            from = found + std::max<qsizetype>(query.size(), 1);
        }
    }
}

void MultibufferEditorModel::moveMatch(int step)
{
    if (matches_.empty())
        return;
    matchCursor_ = steppedReviewCursor(matchCursor_, step, qint64(matches_.size()));
    const Match match = matches_[size_t(matchCursor_)];
    // The fold is opened before the selection is made, so the match is on a visible line. Opening
    // changes rows, not text, so the stored positions still hold.
    expandFoldContainingLine(match.line);
    const qint64 line = std::max<qint64>(match.line, 1);
    coordinator_->selectRange(EditorDomain::EditorRange(EditorDomain::EditorPosition(line, std::min(match.columnStart, match.columnEnd)),
        EditorDomain::EditorPosition(line, std::max(match.columnStart, match.columnEnd))));
    Q_EMIT changed();
}

// Accepts any name a caller may know the file by: the excerpt's id, the displayed path, or the
// document id of either side. The first file that fits is taken.
std::optional<qsizetype> MultibufferEditorModel::fileIndex(const QString& path) const
{
    const auto named = [&path](const std::optional<EditorDomain::EditorDocumentID>& id) { return id && id->rawValue == path; };
    for (size_t i = 0; i < files_.size(); ++i) {
        const FileState& file = files_[i];
        if (file.fileID == path || file.display == path || named(file.document->right.documentID) || named(file.document->left.documentID))
            return qsizetype(i);
    }
    return std::nullopt;
}

bool MultibufferEditorModel::revealFile(const QString& path)
{
    const std::optional<qsizetype> index = fileIndex(path);
    if (!index)
        return false;
    // The file's first line at the top, its header row above it.
    coordinator_->jumpToChange(positions(*index).lineOffset + 1);
    Q_EMIT changed();
    return true;
}

void MultibufferEditorModel::moveChange(int step)
{
    if (changeLines_.empty())
        return;
    changeCursor_ = steppedReviewCursor(changeCursor_, step, qint64(changeLines_.size()));
    coordinator_->jumpToChange(changeLines_[size_t(changeCursor_)]);
    Q_EMIT changed();
}

// Runs after the store has taken the edit, so positions read here are the new ones. It starts the
// write-back and both delayed recolourings.
void MultibufferEditorModel::handleAppliedEdit(const EditorDomain::TextChange& change)
{
    if (!store_)
        return;
    // Only a changed number of line breaks moves the files below. Replacing "a" with "b" leaves
    // rows as they are; replacing it with "b\nc" shifts everything under it by one line.
    if (change.replacedText.count(u'\n') != change.insertedText.count(u'\n')) {
        rebuildWidgetRows();
        rebuildDecorations();
    }
    scheduleRetokenize();
    // The text before the edit's start is unchanged, so its offset is the same after it.
    const qint64 start = store_->offset(change.range.start.line, change.range.start.column);
    if (const auto index = store_->excerptIndex(start); index && store_->isExcerptNonEmpty(*index) && size_t(*index) < files_.size()) {
        markEdited(*index);
        uncoloured_.insert(*index);
        recolourTimer_->start();
    }
}

bool MultibufferEditorModel::holdsWholeFiles(const EditorComparisonDocument& document)
{
    if (document.isBinary || document.collapsedChangeCounts || document.hunks.size() != 1 || document.hunks.front().lines.empty())
        return false;
    const EditorDomain::EditorComparisonLine& first = document.hunks.front().lines.front();
    // One side is enough, because a leading added line has its number on the new side and a
    // leading removed line on the old.
    return first.oldLine == 1 || first.newLine == 1;
}

namespace {

// The old side's lines of a comparison that holds whole files.
QStringList oldSideLines(const EditorComparisonDocument& document)
{
    QStringList lines;
    for (const auto& hunk : document.hunks) {
        for (const auto& line : hunk.lines) {
            if (line.kind == EditorDomain::EditorComparisonLineKind::context || line.kind == EditorDomain::EditorComparisonLineKind::deletion)
                lines << line.text;
        }
    }
    return lines;
}

// A file's text as the buffer holds it: its lines without the final break.
QString withoutFinalBreak(QString text)
{
    // The two-character break is tested first, or its CR would stay behind. Only one break is
    // taken: "a\n\n" becomes "a\n".
    if (text.endsWith(QStringLiteral("\r\n")))
        text.chop(2);
    else if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// The file on disk as a comparison's lines show it (without the CRs of CR LF breaks), so that a
// file nobody touched compares equal.
QString shownFromDisk(const DiffFileWriteBack::ReadFile& disk)
{
    return withoutFinalBreak(DiffFileWriteBack::LineForm::of(disk).shown(disk.text));
}

} // namespace

// Computes the edited files' diff afresh, so that marks and counts follow what was typed. Files
// not shown whole keep the marks from the build, as their old side is not fully known.
void MultibufferEditorModel::recolourEdited()
{
    if (!store_ || reversed_)
        return;
    bool recoloured = false;
    for (const qsizetype index : std::as_const(uncoloured_)) {
        if (size_t(index) >= files_.size() || index >= store_->excerptCount())
            continue;
        FileState& file = files_[size_t(index)];
        if (!holdsWholeFiles(*file.document))
            continue;
        // The edited text against the old side: what is added or removed now, not when the
        // review was built.
        const QString text = store_->excerptText(index);
        EditorComparisonDocument edited = *file.document;
        edited.hunks = { EditorDomain::EditorLineDiff::wholeFileHunk(oldSideLines(*file.document), text.split(u'\n')) };
        const auto projection = EditorDomain::EditorComparisonUnifiedDiffBuilder::build(edited);
        // Decorations are line numbers into the projected text; if that is not exactly what the
        // buffer holds, they would mark the wrong lines, so the file keeps its earlier ones.
        if (projection.newText != text)
            continue;
        file.decorations = projection.decorations;
        file.deletionBlocks = projection.deletionBlocks;
        // The counts come from the same projection as the marks: one added per decoration, and
        // removed as the sum over the blocks, so blocks of 3 and 1 lines give 4.
        file.added = qint64(projection.decorations.size());
        file.removed = 0;
        for (const auto& block : projection.deletionBlocks)
            file.removed += block.lines.size();
        // The model keeps the new comparison because `file.document` points to it, and
        // `rebuildWidgetRows` reads it below and after later edits. These are dropped with the
        // next build.
        editedDocuments_.push_back(std::move(edited));
        file.document = &editedDocuments_.back();
        recoloured = true;
    }
    uncoloured_.clear();
    if (!recoloured)
        return;
    rebuildWidgetRows();
    rebuildDecorations();
    Q_EMIT changed();
}

// Reads each file with an editable path from disk on the calling thread and returns the display
// names of those that differ from the review.
QStringList MultibufferEditorModel::filesChangedOnDisk() const
{
    QStringList changedFiles;
    for (size_t i = 0; i < files_.size(); ++i) {
        const FileState& file = files_[i];
        if (!file.path || i >= builtTexts_.size())
            continue;
        const auto disk = DiffFileWriteBack::read(*file.path);
        // A collapsed file has no lines in the buffer, so its disk text is compared with the
        // document's new side instead.
        if (file.lineCount == 0 && !file.note.isEmpty()) {
            // Shown collapsed, with its counts: changed when its text is not the one counted.
            if (holdsWholeFiles(*file.document) && (!disk || shownFromDisk(*disk) != file.document->right.text))
                changedFiles << file.display;
            continue;
        }
        const QString shown = store_ && qsizetype(i) < store_->excerptCount() ? store_->excerptText(qsizetype(i)) : builtTexts_[i];
        // Neither what was built nor what the buffer holds now (and writes back). A file the review
        // shows deleted is not changed by being missing.
        if (!disk) {
            if (!builtTexts_[i].isEmpty())
                changedFiles << file.display;
        } else if (const QString onDisk = shownFromDisk(*disk); onDisk != shown && onDisk != builtTexts_[i])
            changedFiles << file.display;
    }
    return changedFiles;
}

// Keeps the old side as it was and takes the new side from disk. Documents shown in part, without
// an editable path, or whose file cannot be read are returned unchanged.
std::vector<EditorComparisonDocument> MultibufferEditorModel::rereadFromDisk(const std::vector<EditorComparisonDocument>& documents)
{
    std::vector<EditorComparisonDocument> result = documents;
    for (EditorComparisonDocument& document : result) {
        if (!document.right.editableDocumentID || !holdsWholeFiles(document))
            continue;
        const auto disk = DiffFileWriteBack::read(document.right.editableDocumentID->rawValue);
        if (!disk)
            continue;
        const QString text = shownFromDisk(*disk);
        // Taken before the hunks are replaced, since the old side is read out of them.
        const QStringList oldLines = oldSideLines(document);
        // Splitting an empty string gives one empty line, so an empty file is passed as no lines
        // at all.
        document.hunks = { EditorDomain::EditorLineDiff::wholeFileHunk(oldLines, text.isEmpty() ? QStringList {} : text.split(u'\n')) };
        document.right.text = text;
    }
    return result;
}

// The file's full text including the final break the buffer leaves out. That break is learned from
// disk on the first edit, so there is no answer before it.
std::optional<QString> MultibufferEditorModel::fileText(qsizetype index) const
{
    if (!store_ || index >= store_->excerptCount() || size_t(index) >= writers_.size() || !writers_[size_t(index)])
        return std::nullopt;
    return store_->excerptText(index) + writers_[size_t(index)]->finalBreak;
}

// The writer owns the result; the next build destroys it, so callers must not hold on to it across
// one.
DiffFileWriteBack* MultibufferEditorModel::writeBack(qsizetype index) const
{
    return size_t(index) < writers_.size() && writers_[size_t(index)] ? writers_[size_t(index)]->writeBack.get() : nullptr;
}

// On a file's first edit, reads the disk and settles how this buffer's edits to it are treated:
// written back, kept aside, or refused with a message. Later edits reuse that decision until the
// next build. Files without a path or built without text are left out.
void MultibufferEditorModel::markEdited(qsizetype index)
{
    const FileState& file = files_[size_t(index)];
    if (!file.path || file.charLength < 1)
        return;
    auto& writer = writers_[size_t(index)];
    if (!writer) {
        writer = std::make_unique<Writer>();
        // The buffer holds the file's lines without its final break: it is written back only
        // when the disk holds exactly those lines, so the break is known and nothing outside
        // the shown lines (or changed since) is lost.
        // The lines as git shows them leave out CRs.
        const auto disk = DiffFileWriteBack::read(*file.path);
        const QString& built = builtTexts_[size_t(index)];
        if (disk)
            writer->form = DiffFileWriteBack::LineForm::of(*disk);
        const QString shown = disk ? writer->form.shown(disk->text) : QString();
        // What the disk holds beyond the built lines. Built "a\nb" against "a\nb\n" leaves a
        // single break, which is accepted; against "a\nbc" it leaves "c", which is not. The
        // question mark stands for an unreadable file or a different beginning, and matches none
        // of the accepted values.
        const QString rest = disk && shown.startsWith(built) ? shown.mid(built.size()) : QStringLiteral("?");
        if (rest.isEmpty() || rest == QStringLiteral("\n") || rest == QStringLiteral("\r\n")) {
            writer->finalBreak = rest;
            // The bytes just read go along as the state the edit is based on.
            writer->writeBack = std::make_unique<DiffFileWriteBack>(*file.path, disk->bytes);
            DiffFileWriteBack* writeBack = writer->writeBack.get();
            // What the disk refuses is kept by the keeper, even after this buffer is gone.
            keeper_->attach(writeBack, file.display);
            connect(writeBack, &DiffFileWriteBack::writeFinished, this, &MultibufferEditorModel::writeProblemsChanged);
        } else if (holdsWholeFiles(*file.document)) {
            // The whole file was shown and the disk holds something else now: someone changed it.
            writer->keepsAside = true;
            // Remembers the disk file's UTF-8 byte order mark and final break, so that a kept
            // edit, which replaces the whole file if written, carries them too.
            writer->byteOrderMark = disk && disk->bytes.startsWith("\xEF\xBB\xBF");
            writer->finalBreak = disk && disk->text.endsWith(u'\n') ? QStringLiteral("\n") : QString();
        } else {
            refusals_ << tr("%1 is shown only in part; edits to it are not written.").arg(file.display);
            Q_EMIT writeProblemsChanged();
        }
    }
    // Turns the buffer's lines back into the file's own form, undoing what `shown` did when the
    // disk text was compared.
    const QString text = writer->form.inFile(store_->excerptText(index) + writer->finalBreak);
    if (writer->writeBack)
        writer->writeBack->textChanged(text);
    else if (writer->keepsAside)
        keepAside({ file.display, *file.path, (writer->byteOrderMark ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8() });
}

// Gathers refused files, failures from the last attempt to write kept edits, and the current
// problem of each write-back. The first two are stored lists; the last is asked for live, so a
// problem that clears drops out by itself.
QStringList MultibufferEditorModel::writeProblems() const
{
    QStringList problems = refusals_ + keptWriteFailures_;
    for (const auto& writer : writers_) {
        if (writer && writer->writeBack && !writer->writeBack->problem().isEmpty())
            problems << writer->writeBack->problem();
    }
    return problems;
}

QList<DiffFileWriteBack*> MultibufferEditorModel::writeBacks() const
{
    QList<DiffFileWriteBack*> list;
    for (const auto& writer : writers_) {
        if (writer && writer->writeBack)
            list << writer->writeBack.get();
    }
    return list;
}

QStringList MultibufferEditorModel::writablePaths() const
{
    QStringList paths;
    for (const FileState& file : files_) {
        if (file.path)
            paths << *file.path;
    }
    return paths;
}

// The keeper can be shared with other reviews, so only edits to this review's files are returned.
std::vector<MultibufferEditorModel::KeptEdit> MultibufferEditorModel::keptEdits() const
{
    const QStringList paths = writablePaths();
    std::vector<KeptEdit> edits;
    for (const KeptEdit& edit : keeper_->edits()) {
        if (paths.contains(edit.path))
            edits.push_back(edit);
    }
    return edits;
}

void MultibufferEditorModel::keepAside(KeptEdit edit)
{
    keeper_->keep(std::move(edit));
}

// Changes to another keeper without losing edits: those held by the old one are moved over, and
// existing write-backs are attached to the new one.
void MultibufferEditorModel::setKeptEdits(std::shared_ptr<DiffKeptEdits> keeper)
{
    if (!keeper || keeper == keeper_)
        return;
    // The old keeper is disconnected before it is emptied, and the new one connected only after it
    // is filled, so the move itself is not announced by this model as newly kept edits.
    if (keeper_) {
        disconnect(keeper_.get(), nullptr, this, nullptr);
        for (DiffKeptEdits::Edit& edit : keeper_->takeAll())
            keeper->keep(std::move(edit));
    }
    keeper_ = std::move(keeper);
    connect(keeper_.get(), &DiffKeptEdits::kept, this, [this](const QString& path) {
        if (writablePaths().contains(path))
            Q_EMIT editsKeptAside();
    });
    connect(keeper_.get(), &DiffKeptEdits::changed, this, &MultibufferEditorModel::writeProblemsChanged);
    // Write-backs made so far keep their refusals with the new keeper.
    for (size_t i = 0; i < writers_.size(); ++i) {
        if (writers_[i] && writers_[i]->writeBack)
            keeper_->attach(writers_[i]->writeBack.get(), files_[i].display);
    }
}

// Writes this review's kept edits over the disk. The answer may come after the model is gone; the
// problems are then dropped, but `then` still runs, so a caller waiting on it is not left hanging.
void MultibufferEditorModel::writeKeptEdits(std::function<void()> then)
{
    keptWriteFailures_.clear();
    keeper_->writeOver(writablePaths(), [self = QPointer<MultibufferEditorModel>(this), then](const QStringList& problems) {
        if (self) {
            self->keptWriteFailures_ = problems;
            Q_EMIT self->writeProblemsChanged();
        }
        if (then)
            then();
    });
}

void MultibufferEditorModel::discardKeptEdits()
{
    keptWriteFailures_.clear();
    keeper_->discard(writablePaths());
    Q_EMIT writeProblemsChanged();
}

void MultibufferEditorModel::scheduleRetokenize()
{
    retokenizeTimer_->start();
}

// Gathers what the worker needs to colour one file, or nothing when the file is empty, longer than
// 0x40000 (262,144) UTF-16 units, or of no known language.
std::optional<MultibufferEditorModel::TokenRequest> MultibufferEditorModel::tokenRequest(qsizetype index) const
{
    const FileState& file = files_[size_t(index)];
    const Positions at = positions(index);
    // Longer files stay uncoloured: tokenizing them would hold up every other file's colours.
    if (at.length < 1 || at.length > 0x40000)
        return std::nullopt;
    // The names are tried in turn until one gives a language other than plain text. The old side's
    // name comes last and helps when the other two say nothing.
    QStringList candidates { file.display };
    if (file.document->right.documentID)
        candidates << file.document->right.documentID->rawValue;
    if (file.document->left.documentID)
        candidates << file.document->left.documentID->rawValue;
    std::optional<EditorDomain::EditorLanguageIdentifier> language;
    for (const QString& candidate : candidates) {
        const auto found = EditorDomain::EditorLanguageRegistry::shared().language(QUrl::fromLocalFile(candidate));
        if (found != EditorDomain::EditorLanguageIdentifier::plaintext) {
            language = found;
            break;
        }
    }
    if (!language)
        return std::nullopt;
    // Snapshots of the texts: the worker reads them while the user edits on.
    TokenRequest request { EditorDomain::lspLanguageID(*language), at.lineOffset, EditorEngine::TextBuffer(), file.fileID };
    if (store_ && index < store_->excerptCount()) {
        request.text = store_->excerpt(index).document->makeTextBuffer();
    } else {
        const QString& text = coordinator_->text();
        // Guards the slice against recorded positions that do not fit the coordinator's current
        // text.
        if (at.start < 0 || at.start + at.length > text.size())
            return std::nullopt;
        request.text = EditorEngine::TextBuffer(QStringView(text).mid(at.start, at.length));
    }
    return request;
}

// Colours all files of a short buffer, or when the visible range is not known yet; in a longer
// one, only the files that touch the visible lines. Each result replaces all earlier tokens, so
// files scrolled out of view lose theirs until a later pass.
void MultibufferEditorModel::retokenize()
{
    retokenizeTimer_->stop();
    // Raised before the early return below as well, so a pass still running cannot bring back
    // tokens after they were cleared.
    const qint64 generation = ++tokenizeGeneration_;
    const qint64 lineCount = store_ ? store_->lineCount() : coordinator_->buffer().lineCount();
    const bool everyFile = lineCount <= wholeBufferColouringLimit || !visibleLineRange_;
    std::vector<TokenRequest> requests;
    for (size_t i = 0; i < files_.size(); ++i) {
        const Positions at = positions(qsizetype(i));
        if (!everyFile && !(at.lineOffset + 1 <= visibleLineRange_->second && at.lineOffset + at.lineCount >= visibleLineRange_->first))
            continue;
        if (auto request = tokenRequest(qsizetype(i)))
            requests.push_back(std::move(*request));
    }
    if (requests.empty()) {
        coordinator_->setExternalTokens(QList<EditorDomain::EditorSyntaxToken> {});
        return;
    }
    auto* watcher = new QFutureWatcher<QList<EditorDomain::EditorSyntaxToken>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        // A later pass (a scroll, an edit, a build) has the newer text or range.
        if (generation == tokenizeGeneration_)
            coordinator_->setExternalTokens(watcher->future().result());
    });
    // The worker touches only the snapshots moved into it, not the model, which may change or go
    // away meanwhile.
    watcher->setFuture(QtConcurrent::run([requests = std::move(requests)] {
        QList<EditorDomain::EditorSyntaxToken> combined;
        const EditorEngine::SyntaxTokenPipeline pipeline;
        for (const auto& request : requests) {
            EditorEngine::SyntaxTokenRequest tokenRequest;
            tokenRequest.languageID = request.languageID;
            tokenRequest.documentID = request.fileID;
            for (const auto& token : pipeline.tokens(request.text, tokenRequest)) {
                EditorDomain::EditorPosition start(std::max<qint64>(token.range.start.line + request.lineOffset, 1), std::max<qint64>(token.range.start.column, 1));
                EditorDomain::EditorPosition end(std::max<qint64>(token.range.end.line + request.lineOffset, 1), std::max<qint64>(token.range.end.column, 1));
                if (end.line < start.line || (end.line == start.line && end.column < start.column))
                    std::swap(start, end);
                combined.append(EditorDomain::EditorSyntaxToken::make(EditorDomain::EditorRange(start, end), token.kind, token.text));
            }
        }
        return combined;
    }));
}

} // namespace EditorUI
