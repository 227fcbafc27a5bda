/*
 * Builds both sides of a comparison in the constructor, then keeps the two editors in step. The
 * document is projected into old and new lines, the file on disk replaces the new text when it is
 * editable and readable, and both texts become buffers for two coordinators. Afterwards scroll
 * offsets pass from one side to the other, an expanded gap unfolds on both, and text changes on
 * the right go to the write-back. The collapsed lists must keep matching the folds in the
 * coordinators, so both are changed together.
 */
#include "EditorUI/Diff/EditorDiffPaneModel.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/TextView/EditorFont.h"

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"

#include "Common/DrainedAtExit.h"

#include <QtConcurrent/QtConcurrentRun>

namespace EditorUI {

using EditorDomain::EditorComparisonUnifiedDiffBuilder;
using EditorDomain::EditorUnifiedDiffProjection;

namespace {
// At the UI's priority: the main thread waits for what it does.
QThreadPool* sideWalkPool()
{
    // One thread is enough, since the calling thread does the other half of the work itself. The
    // pool is made at first use and shared by all models.
    static QThreadPool* const pool = Common::makeDrainedPool(QStringLiteral("tolva.diffSides"), 1);
    return pool;
}
} // namespace

EditorDiffPaneModel::EditorDiffPaneModel(const EditorDomain::EditorComparisonDocument& document, EditorEngine::EditorThemeMode themeMode,
    const std::optional<QString>& themeSelectionRaw, std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey,
    QObject* parent)
    : QObject(parent)
{
    // Resolved meanwhile, while the projections are built; the views need it next.
    prepareEditorFont();
    // The same test by which the empty state is chosen. Without a projection the lines, folds and
    // projected texts stay empty, but both coordinators are still created, so the accessors can
    // return references.
    const bool projected = !document.isBinary && !document.hunks.empty();
    EditorComparisonUnifiedDiffBuilder::SideBySide sides;
    if (projected) {
        // The left side is projected on a second thread meanwhile; the document outlives both.
        sides = EditorComparisonUnifiedDiffBuilder::buildSideBySide(document, [](std::function<void()> job) {
            QFuture<void> running = QtConcurrent::run(sideWalkPool(), std::move(job));
            // The returned function blocks until the job is done; it is mutable because waiting
            // changes the captured future.
            return std::function<void()>([running]() mutable { running.waitForFinished(); });
        });
        // Just the line lists are moved out. The projections inside sides are still read through
        // references further down.
        rightLines_ = std::move(sides.rightLines);
        leftLines_ = std::move(sides.leftLines);
        markdown_ = sides.markdown;
    }
    const EditorUnifiedDiffProjection& right = sides.right;
    const EditorUnifiedDiffProjection& left = sides.left;
    rightCollapsed_ = right.foldRanges;
    leftCollapsed_ = left.foldRanges;
    filePath_ = DiffEditorSetup::filePath(document);
    leftTitle_ = document.left.title;
    rightTitle_ = document.right.title;

    // Stays empty when the file cannot be read; the right side then shows the projected text and
    // is read-only.
    std::optional<DiffFileWriteBack::ReadFile> editable;
    if (document.right.editableDocumentID && !document.isBinary)
        editable = DiffFileWriteBack::read(document.right.editableDocumentID->rawValue);

    const auto descriptor = EditorDomain::EditorDocumentDescriptor::file(filePath_);
    const auto ignoreCommands = [](const EditorDomain::EditorHostCommand&) { };
    // The two sides' texts are indexed side by side too.
    const QString& rightText = editable ? editable->text : right.newText;
    // The worker reads rightText by reference, so takeResult below must wait for it before this
    // scope ends. The left buffer is built here in the meantime.
    QFuture<EditorEngine::TextBuffer> rightBuffer = QtConcurrent::run(sideWalkPool(), [&rightText] { return EditorEngine::TextBuffer(rightText); });
    const EditorEngine::TextBuffer leftBuffer(left.newText);
    right_ = std::make_unique<EditorCoordinator>(rightBuffer.takeResult(), descriptor, themeMode, editable.has_value(), ignoreCommands);
    left_ = std::make_unique<EditorCoordinator>(leftBuffer, descriptor, themeMode, false, ignoreCommands);
    for (auto [coordinator, projection, asDeletions] :
        { std::tuple { right_.get(), &right, false }, std::tuple { left_.get(), &left, true } }) {
        coordinator->setShowsFoldGutter(false);
        coordinator->setUsesInlineGutter(true);
        coordinator->setShowsDeletionBlockText(false);
        // Projection before folds, on both sides; the left one marks its changed lines as
        // deletions.
        DiffEditorSetup::applyProjection(*coordinator, *projection, asDeletions);
        DiffEditorSetup::foldCollapsed(*coordinator, projection->foldRanges);
    }
    const QPointer<EditorDiffPaneModel> self(this);
    right_->onExpandGap = [self](const EditorDomain::HalfOpenRange& range) {
        if (self)
            self->expandGap(range, Side::right);
    };
    left_->onExpandGap = [self](const EditorDomain::HalfOpenRange& range) {
        if (self)
            self->expandGap(range, Side::left);
    };
    applyThemeSelection(themeSelectionRaw, std::nullopt);
    // Only the right side's view state is kept under the key.
    DiffEditorSetup::keepViewState(*right_, stateStore, stateKey);

    if (editable) {
        // Set up after the projection, folds and theme, so that none of these steps counts as an
        // edit. The write-back gets the bytes of the same read that filled the editor.
        writeBack_ = std::make_unique<DiffFileWriteBack>(document.right.editableDocumentID->rawValue, editable->bytes);
        writtenRevision_ = right_->contentRevision();
        connect(right_.get(), &EditorCoordinator::changed, this, [this] {
            // A change that leaves the text alone keeps the revision and is skipped. With 7 noted,
            // a signal at 7 returns, while one at 8 notes 8 and hands over the whole text.
            if (right_->contentRevision() == writtenRevision_)
                return;
            writtenRevision_ = right_->contentRevision();
            writeBack_->textChanged(right_->text());
        });
    }
}

// The write-back goes first and writes what is pending, while the editors still exist.
EditorDiffPaneModel::~EditorDiffPaneModel()
{
    writeBack_.reset();
}

void EditorDiffPaneModel::syncScroll(Side from, QPointF offset)
{
    // Drops only the echo of the scroll this call is causing.
    if (isSyncing_)
        return;
    isSyncing_ = true;
    EditorCoordinator& target = from == Side::left ? *right_ : *left_;
    target.requestScroll(offset);
    isSyncing_ = false;
}

void EditorDiffPaneModel::expandGap(const EditorDomain::HalfOpenRange& range, Side side)
{
    const auto& list = side == Side::right ? rightCollapsed_ : leftCollapsed_;
    // The range must equal a listed one exactly, so a gap that is already expanded is ignored.
    const auto found = std::find(list.begin(), list.end(), range);
    if (found == list.end())
        return;
    // Line numbers differ between the sides, so the gap is matched by its position. If the right
    // has 10–40 and 60–90 and the left 8–38 and 55–85, expanding 60–90 gives index 1 and unfolds
    // 55–85 on the left. The index is taken before unfolding, because the erase invalidates the
    // iterator.
    const auto index = found - list.begin();
    const auto unfold = [markdown = markdown_](EditorCoordinator& coordinator, std::vector<EditorDomain::HalfOpenRange>& collapsed,
                            std::ptrdiff_t at, const QStringList& lines) {
        if (at >= std::ptrdiff_t(collapsed.size()))
            return;
        // Copied, since the erase below destroys the entry.
        const EditorDomain::HalfOpenRange removed = collapsed[size_t(at)];
        collapsed.erase(collapsed.begin() + at);
        coordinator.setState(coordinator.state().togglingFoldedLineStart(std::max<qint64>(removed.lower, 1)));
        // The gap rows are made anew from the ranges still collapsed and replace the whole
        // previous set.
        const auto rows = EditorComparisonUnifiedDiffBuilder::widgetRows(collapsed, lines.size(), lines, markdown);
        coordinator.setWidgetRows(QList<EditorDomain::EditorWidgetRow>(rows.begin(), rows.end()));
    };
    unfold(*right_, rightCollapsed_, index, rightLines_);
    unfold(*left_, leftCollapsed_, index, leftLines_);
}

void EditorDiffPaneModel::applyThemeSelection(const std::optional<QString>& raw, std::optional<EditorEngine::ColorScheme> colorScheme)
{
    // No selection means the current theme stays; a side that already has the selection is
    // skipped.
    if (!raw)
        return;
    for (EditorCoordinator* coordinator : { left_.get(), right_.get() }) {
        if (coordinator->themeSelectionRaw() != *raw)
            coordinator->applyThemeSelection(*raw, colorScheme);
    }
}

void EditorDiffPaneModel::reveal(const EditorDiffReveal& reveal)
{
    // The line counts on the new side, so the caret moves in the right editor.
    DiffEditorSetup::reveal(*right_, reveal);
}

QString EditorDiffPaneModel::markerText() const
{
    return filePath_ + QStringLiteral("|editableRight=") + (isRightEditable() ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace EditorUI
