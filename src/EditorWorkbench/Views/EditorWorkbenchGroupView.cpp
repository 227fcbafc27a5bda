/*
 * Keeps one group's widgets in step with the store: its signals lead to refresh(), which reads the
 * window state anew and shows a comparison view or a text editor for the active tab. refresh()
 * wraps showActiveTab(), which asks showComparison() first and goes on to the editor, file banners
 * and status line only when that returns false. Comparison views are cached in comparisons_ by
 * key, and pruneComparisons() drops stale ones before the lookup. Widgets leaving the screen go
 * through putAway() so the keyboard does not wander. The store is held weakly, and focus, find and
 * reveal requests are recognised by comparing its tokens with remembered ones.
 */
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorDiffModeToggle.h"
#include "EditorWorkbench/Views/EditorGroupBanner.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/ExternalChangeBanner.h"

#include "EditorUI/Diff/DiffEditorSetup.h"
#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorPanelLayout.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "Shell/ShellIconImage.h"

#include "DomainCoding/RawValues.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace EditorWorkbench {

namespace {

// A message of the editor on a rounded panel of the group's background with a faint border.
class FeedbackLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Taken from the palette's text colour at 18% opacity, so the border follows light and
        // dark palettes alike.
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.18f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(palette().color(QPalette::Window));
        // A pen of width 1 is centred on the outline, so half a pixel of inset keeps the stroke
        // inside the widget: at width 100 the outline runs from 0.5 to 99.5 and the stroke covers
        // 0 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        // Ended before the base class paints, because two painters cannot be active on one widget
        // at once; the text then lands on top of the panel.
        painter.end();
        QLabel::paintEvent(event);
    }
};

// True when the view or a descendant in the same window has the focus. isAncestorOf() is false for
// the widget itself, hence the separate equality test; a null view or no focused widget gives
// false.
bool holdsKeyboard(const QWidget* view)
{
    const QWidget* focused = QApplication::focusWidget();
    return view && focused && (view == focused || view->isAncestorOf(focused));
}

// The write-back of a single comparison's view; none for a review or a read-only diff.
EditorUI::DiffFileWriteBack* writeBackOf(const QWidget* view)
{
    if (!view)
        return nullptr;
    // findChild() looks only below the given widget, so callers pass the stack that holds the
    // diff, not the diff view itself.
    if (auto* pane = view->findChild<EditorUI::EditorDiffPaneView*>())
        return pane->model().writeBack();
    if (auto* unified = view->findChild<EditorUI::UnifiedDiffEditorView*>())
        return unified->model().writeBack();
    return nullptr;
}

} // namespace

// Stacks the strip, the banners and the status line above the content area. Editors and
// comparisons are appended to the same layout later with stretch 1, like the empty hint, so
// whichever of them is visible takes the remaining height.
EditorWorkbenchGroupView::EditorWorkbenchGroupView(EditorWorkbenchStore& store, EditorDomain::EditorGroupID groupID, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
    , groupID_(groupID)
{
    setObjectName(QStringLiteral("editor.group"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    strip_ = new EditorWorkbenchTabStripView(store, groupID, this);
    layout_->addWidget(strip_);
    banner_ = new ExternalChangeBanner(this);
    layout_->addWidget(banner_);
    saveErrorBanner_ = new EditorGroupBanner(this);
    saveErrorBanner_->setObjectName(QStringLiteral("editor.group.saveError"));
    saveErrorBanner_->hide();
    // A read-only file is written only at the user's word.
    overwriteButton_ = saveErrorBanner_->addButton(tr("Overwrite"), true, [this] {
        if (store_ && !overwriteURL_.isEmpty())
            store_->overwriteReadOnly(overwriteURL_);
    });
    overwriteButton_->setObjectName(QStringLiteral("editor.group.saveError.overwrite"));
    overwriteButton_->hide();
    layout_->addWidget(saveErrorBanner_);
    keptAsideBanner_ = new EditorGroupBanner(this);
    keptAsideBanner_->setObjectName(QStringLiteral("editor.keptAsideBanner"));
    keptAsideBanner_->hide();
    // Builds a click handler for one store operation. The URL is read from keptAsideURL_ at the
    // click, not when the button is made, so the buttons act on the file the banner describes at
    // that moment, and an empty URL makes them do nothing.
    const auto answer = [this](void (EditorWorkbenchStore::*operation)(const QUrl&)) {
        return [this, operation] {
            if (store_ && !keptAsideURL_.isEmpty())
                (store_->*operation)(keptAsideURL_);
        };
    };
    keptAsideBanner_->addButton(tr("Dismiss"), false, answer(&EditorWorkbenchStore::dismissKeptAside))
        ->setObjectName(QStringLiteral("editor.keptAsideBanner.dismiss"));
    keptAsideBanner_->addButton(tr("Open Copy"), false, answer(&EditorWorkbenchStore::openKeptAside))
        ->setObjectName(QStringLiteral("editor.keptAsideBanner.openCopy"));
    keptAsideBanner_->addButton(tr("Restore"), true, answer(&EditorWorkbenchStore::restoreKeptAside))
        ->setObjectName(QStringLiteral("editor.keptAsideBanner.restore"));
    layout_->addWidget(keptAsideBanner_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("editor.group.status"));
    status_->setContentsMargins(12, 5, 12, 5);
    status_->setWordWrap(true);
    layout_->addWidget(status_);
    // Outside the layout: a message that comes and goes must not move the text under the pointer.
    feedbackLabel_ = new FeedbackLabel(this);
    feedbackLabel_->setObjectName(QStringLiteral("editor.group.feedback"));
    feedbackLabel_->setContentsMargins(10, 5, 10, 5);
    feedbackLabel_->setWordWrap(true);
    feedbackLabel_->setTextFormat(Qt::PlainText);
    feedbackLabel_->setAlignment(Qt::AlignCenter);
    // The label lies over the text, so presses must pass through it to the editor below.
    feedbackLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    feedbackLabel_->hide();
    empty_ = new QLabel(tr("Open a file from the Workspace panel"), this);
    empty_->setObjectName(QStringLiteral("editor.group.empty"));
    empty_->setAlignment(Qt::AlignCenter);
    // A narrow group wraps the hint rather than cutting it at both ends.
    empty_->setWordWrap(true);
    empty_->setContentsMargins(12, 0, 12, 0);
    layout_->addWidget(empty_, 1);
    feedbackTimer_.setSingleShot(true);
    feedbackTimer_.setInterval(4000);
    connect(&feedbackTimer_, &QTimer::timeout, this, [this] {
        feedback_.clear();
        refresh();
    });
    connect(&store, &EditorWorkbenchStore::windowStateChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::externalChangedURLsChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::keptAsideCopiesChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::documentStateChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::diffViewModeChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::comparisonBundlesChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::comparisonDocumentsChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::diffKeptEditsChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::feedbackPosted, this, &EditorWorkbenchGroupView::showFeedback);
    connect(&store, &EditorWorkbenchStore::focusTokensChanged, this, &EditorWorkbenchGroupView::followFocusTokens);
    connect(&store, &EditorWorkbenchStore::pendingSectionRevealChanged, this, &EditorWorkbenchGroupView::followSectionReveal);
    connect(&store, &EditorWorkbenchStore::appearanceChanged, this, &EditorWorkbenchGroupView::followAppearance);
    // A reveal already pending when the group is made counts as shown, so a new group does not
    // replay a request that came before it.
    if (store.pendingSectionReveal())
        shownRevealToken_ = store.pendingSectionReveal()->token;
    connect(&store, &EditorWorkbenchStore::fontSizeChanged, this, &EditorWorkbenchGroupView::rebuildContent);
    // Starting from the store's current tokens means only requests made after this point count as
    // changes.
    caretFocusToken_ = store.editorCaretFocusToken();
    findToken_ = store.allChangesFindToken();
    // Installed on the application because presses on child widgets are normally consumed by them
    // and would not reach mousePressEvent(). Qt drops the filter when this object is destroyed.
    qApp->installEventFilter(this);
    refresh();
}

void EditorWorkbenchGroupView::showFeedback(const QString& text)
{
    // Only the focused group speaks, so one message is not shown in every group.
    if (!store_ || store_->windowState().focusedGroupID != std::optional(groupID_))
        return;
    feedback_ = text;
    // start() on a running timer restarts it, so a message that replaces another gets its own full
    // 4 seconds.
    feedbackTimer_.start();
    refresh();
}

// The label is outside the layout, so its geometry is worked out here by hand, after every shown
// tab and every resize.
void EditorWorkbenchGroupView::placeFeedback()
{
    feedbackLabel_->setText(feedback_);
    feedbackLabel_->setVisible(!feedback_.isEmpty());
    if (feedback_.isEmpty())
        return;
    // Centred over the content, clear of the editor's bottom bar.
    constexpr int margin = 12;
    constexpr int bottomClearance = int(EditorUI::BasicEditorPanelLayout::bottomBarHeight) + 8;
    // The floor of 40 keeps the width usable in a very narrow group: at width 50 the margins would
    // leave only 26.
    const int room = std::max(width() - 2 * margin, 40);
    // On one line when it fits: a wrapping label's own hint is narrower than its text.
    const QMargins inset = feedbackLabel_->contentsMargins();
    // With an advance of 200 and side insets of 10 each, this is 222. A group 600 wide has room
    // for 576, so the label is 222 wide at x = 189; a group 180 wide has room for 156, so the text
    // wraps at that width.
    const int oneLine = feedbackLabel_->fontMetrics().horizontalAdvance(feedback_) + inset.left() + inset.right() + 2;
    const int width = std::min(oneLine, room);
    // One line of text plus the insets is the least height, whatever heightForWidth() answers.
    const int height = std::max(feedbackLabel_->heightForWidth(width), feedbackLabel_->fontMetrics().height() + inset.top() + inset.bottom());
    // The clamp to 0 keeps the top of the message visible in a group too short for the bottom
    // clearance.
    feedbackLabel_->setGeometry((this->width() - width) / 2, std::max(this->height() - bottomClearance - height, 0), width, height);
    // An editor or comparison created after the label is stacked above it, so the label is brought
    // to the front each time it is placed.
    feedbackLabel_->raise();
}

void EditorWorkbenchGroupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFeedback();
}

void EditorWorkbenchGroupView::rebuildContent()
{
    QWidget* focused = QApplication::focusWidget();
    // Null when the keyboard is outside the content; nothing is refocused at the end then. When it
    // is set, a focused widget exists, which is what makes the uses of `focused` below valid.
    QWidget* oldContent = holdsKeyboard(editor_) ? static_cast<QWidget*>(editor_) : holdsKeyboard(comparison_) ? static_cast<QWidget*>(comparison_) : nullptr;
    // The widget with the keyboard, told by its kind, its name and its rank among the content's
    // widgets of that kind and name: the new content is built the same way, so the same rank
    // finds its counterpart (a review's hidden base side comes before its shown side).
    const QByteArray focusedKind = oldContent ? QByteArray(focused->metaObject()->className()) : QByteArray();
    const QString focusedName = oldContent ? focused->objectName() : QString();
    const auto alike = [&](QWidget* content) {
        QList<QWidget*> found;
        for (QWidget* child : content->findChildren<QWidget*>()) {
            if (child->objectName() == focusedName && focusedKind == child->metaObject()->className())
                found.append(child);
        }
        return found;
    };
    // Taken while the old content still has the keyboard and its children. If the second of three
    // matching widgets has it, the rank is 1 and the second match in the new content gets it. If
    // the content widget itself has it, the search below it finds nothing and the rank is -1.
    const qsizetype rank = oldContent ? alike(oldContent).indexOf(focused) : -1;
    // Every kept comparison is built anew too, not only the shown one: a tab shown later would
    // bring back a view of the old size.
    QList<QPointer<QWidget>> old { editor_.data(), comparison_.data() };
    for (const KeptComparison& kept : std::as_const(comparisons_))
        old.append(kept.view);
    comparisons_.clear();
    // The shown comparison can be in this list twice, through comparison_ and through its cache
    // entry. That is harmless: deletion waits for the event loop, so the pointer is still valid
    // the second time and a repeated deleteLater() has no further effect.
    for (const QPointer<QWidget>& view : std::as_const(old)) {
        if (view) {
            putAway(view);
            view->deleteLater();
        }
    }
    // deleteLater() leaves the pointers set until the event loop runs, so they are cleared by
    // hand; otherwise refresh() could take the retired widgets for current ones. With them null it
    // also sees no keyboard to hand on and leaves that to the code below.
    editor_ = nullptr;
    shownCoordinator_ = nullptr;
    comparison_ = nullptr;
    refresh();
    QWidget* content = editor_ ? static_cast<QWidget*>(editor_) : static_cast<QWidget*>(comparison_);
    if (!oldContent || !content)
        return;
    // The keyboard stays where it was: in the new content's counterpart of the widget that had it.
    alike(content).value(rank, content)->setFocus(Qt::OtherFocusReason);
}

void EditorWorkbenchGroupView::putAway(QWidget* content)
{
    // The focused widget cannot be null here, since holdsKeyboard() has just found one. The
    // content itself must not be null.
    if (holdsKeyboard(content))
        QApplication::focusWidget()->clearFocus();
    content->hide();
}

void EditorWorkbenchGroupView::refresh()
{
    if (!store_)
        return;
    // The keyboard stays in the group: a tab shown in place of the one that had it takes it.
    const QPointer<QWidget> before = shownContent();
    // Read before the switch, because putAway() clears the focus of the outgoing view and the
    // answer would then be lost.
    const bool hadKeyboard = holdsKeyboard(before);
    showActiveTab();
    QWidget* after = shownContent();
    // A view that stayed on show keeps its own focus, and one that has already taken the keyboard
    // is left alone; only a replacement without it needs the store to move the focus.
    if (hadKeyboard && store_ && after && after != before && !holdsKeyboard(after))
        store_->focusActiveEditor();
}

void EditorWorkbenchGroupView::showActiveTab()
{
    const auto& state = store_->windowState();
    const auto found = state.groups.constFind(groupID_);
    // False both for a group without tabs and for one no longer in the window state, so a group
    // being removed shows the hint until it goes.
    const bool hasTabs = found != state.groups.constEnd() && !found->tabs.empty();
    const EditorDomain::EditorTab* active = hasTabs ? found->activeTab() : nullptr;
    strip_->setVisible(hasTabs);
    strip_->refresh();
    // Set on every pass, because the binary-file case below puts its own text into the same label.
    empty_->setText(tr("Open a file from the Workspace panel"));
    empty_->setVisible(!hasTabs);

    // The banners and the status line speak about a file on disk, so a comparison hides them all
    // and returns before any of them is filled.
    if (showComparison(active)) {
        if (editor_) {
            putAway(editor_);
            editor_->deleteLater();
        }
        // Forgotten along with the editor, so that coming back to the same file tab builds a new
        // editor even if the old one still awaits deletion and editor_ is not yet null.
        shownCoordinator_ = nullptr;
        shownURL_.clear();
        banner_->hide();
        saveErrorBanner_->hide();
        keptAsideBanner_->hide();
        status_->hide();
        placeFeedback();
        return;
    }

    EditorUI::EditorCoordinator* coordinator = active ? store_->coordinator(*active) : nullptr;
    const QUrl url = active ? EditorWorkbenchStore::standardized(active->bufferID) : QUrl();
    // An editor is made for one coordinator and one URL, so a change of either calls for a new
    // one. Any other refresh keeps the existing editor, with its caret and scroll position.
    if (coordinator != shownCoordinator_ || !editor_ || url != shownURL_) {
        if (editor_) {
            putAway(editor_);
            editor_->deleteLater();
        }
        shownCoordinator_ = coordinator;
        shownURL_ = url;
        if (coordinator) {
            editor_ = new EditorUI::ZirkoTextEditor(coordinator, true, {}, this);
            layout_->addWidget(editor_, 1);
        }
    }
    // A binary file has no text: the page says so instead of showing nothing or noise.
    const bool binary = active && store_->isBinary(url);
    if (editor_)
        editor_->setVisible(!binary);
    // The label is hidden while there are tabs, so it is free to carry this message in the
    // editor's place.
    if (binary) {
        empty_->setText(tr("%1 is a binary file and is not shown.").arg(active->title));
        empty_->show();
    }

    const bool changedOnDisk = active && store_->externalChangedURLs().contains(url);
    const bool deletedOnDisk = active && store_->deletedURLs().contains(url);
    banner_->setVisible(changedOnDisk || deletedOnDisk);
    if (changedOnDisk || deletedOnDisk) {
        banner_->setFileName(active->title, deletedOnDisk);
        // The callbacks stay in the banner after this call returns, so they hold the store weakly
        // and check it when pressed.
        const QPointer<EditorWorkbenchStore> store = store_;
        banner_->onReload = [store, url] {
            if (store)
                store->reloadFromDisk(url);
        };
        banner_->onKeepMine = [store, url] {
            if (store)
                store->keepMine(url);
        };
        // Copied by value: `active` points into the store's window state, which may have changed
        // by the time a button is pressed.
        const EditorDomain::EditorTab tab = *active;
        const EditorDomain::EditorGroupID group = groupID_;
        banner_->onSaveAgain = [store, tab] {
            if (store)
                store->saveDocument(tab);
        };
        banner_->onClose = [store, tab, group] {
            if (store)
                store->closeTab(tab.id, group);
        };
    }

    const QString error = active ? store_->saveError(url) : QString();
    saveErrorBanner_->setVisible(!error.isEmpty());
    saveErrorBanner_->setButtonShown(overwriteButton_, active && store_->isRefusedAsReadOnly(url));
    // Updated on every pass, so the Overwrite button acts on the file now shown. With no active
    // tab it is empty, and the button's handler does nothing.
    overwriteURL_ = url;
    // The reason is followed by a second sentence, so a full stop is added only where it lacks
    // one: "Disk full" becomes "Disk full." and "Disk full." stays as it is.
    if (!error.isEmpty()) {
        saveErrorBanner_->setMessage(tr("\u201C%1\u201D could not be saved: %2").arg(active->title, error.endsWith(u'.') ? error : error + u'.') + u' '
                + tr("Your edits are kept."),
            active->title);
    }

    const QString copy = active ? store_->keptAsideCopy(url) : QString();
    // Set only while a copy exists; otherwise it is empty and the banner's buttons have nothing to
    // act on.
    keptAsideURL_ = copy.isEmpty() ? QUrl() : url;
    keptAsideBanner_->setVisible(!copy.isEmpty());
    if (!copy.isEmpty()) {
        // Beside the file its name says where it is; elsewhere its whole path.
        const QFileInfo kept(copy);
        const QString where = kept.absolutePath() == QFileInfo(url.toLocalFile()).absolutePath() ? kept.fileName() : kept.absoluteFilePath();
        const QString message = store_->keptAsideWhileUnsaved(url)
            ? tr("\u201C%1\u201D had unsaved edits when Tolva last stopped: your text was kept in %2.")
            : tr("\u201C%1\u201D could not be written before: your text was kept in %2.");
        // The two-argument arg() fills both places in one pass, so a file name that itself
        // contains "%2" is not replaced by the location.
        keptAsideBanner_->setMessage(message.arg(active->title, where), active->title);
    }

    QStringList lines;
    if (active) {
        if (const QString reason = store_->readOnlyReason(url); !reason.isEmpty())
            lines << tr("%1 is read-only: %2").arg(active->title, reason);
    }
    status_->setText(lines.join(u'\n'));
    status_->setVisible(!lines.isEmpty());
    placeFeedback();
}

// Returns true when a comparison or review is on show. On false, any earlier comparison has
// already been put away, so the caller can go straight on to the file editor.
bool EditorWorkbenchGroupView::showComparison(const EditorDomain::EditorTab* active)
{
    using Mode = EditorDomain::EditorDiffViewMode;
    const auto bundle = active ? store_->comparisonBundle(active->bufferID) : std::nullopt;
    // A bundle takes precedence: the document is asked for only when there is none, so at most one
    // of the two is set.
    const auto document = active && !bundle ? store_->comparisonDocument(*active) : std::nullopt;
    const Mode mode = store_->diffViewMode();
    const QString stateKey = active ? active->bufferID.toString() : QString();
    // A review keeps its view across modes and new bundles of its id; a comparison's view is
    // made for its document and mode.
    QString key;
    // A review in tab T has the key T. A single comparison has T, mode and content signature
    // joined by '#', so a new mode or new content gives a new key. A tab that is neither leaves
    // the key empty.
    if (bundle) {
        key = stateKey;
    } else if (document) {
        // A file's diff opened again after the file changed is made anew.
        key = stateKey + u'#' + DomainCoding::rawValue(mode) + u'#' + EditorUI::DiffEditorSetup::contentSignature({ *document });
        // Writing an edit changes the file and so the signature. If the kept view under signature
        // s1 made the change to s2 itself, its entry is moved to the s2 key instead of being
        // rebuilt. This must come before pruning, which would drop it under its old key. The
        // prefix confines the match to the same tab and mode.
        const QString modePrefix = stateKey + u'#' + DomainCoding::rawValue(mode) + u'#';
        for (KeptComparison& each : comparisons_) {
            if (!each.isReview && each.tab == stateKey && each.key != key && each.key.startsWith(modePrefix) && showsOwnEdit(each, *document)) {
                each.key = key;
                // The next check compares against this newer document, not the one the view was
                // first built from.
                each.document = document;
            }
        }
    }
    // Pruning erases from the list and would invalidate iterators, so the lookup comes after it.
    pruneComparisons(stateKey, key);
    const auto kept = std::find_if(comparisons_.begin(), comparisons_.end(), [&key](const KeptComparison& each) { return each.key == key; });
    QWidget* keptView = kept == comparisons_.end() ? nullptr : kept->view.data();
    // Hidden but not deleted: its cache entry stays, and the view comes back when its tab is
    // active again.
    if (comparison_ && comparison_ != keptView) {
        putAway(comparison_);
        comparison_ = nullptr;
    }
    if (key.isEmpty())
        return false;
    // A view made before for this tab comes back as the user left it: its expanded stretches,
    // scroll, search and write-backs.
    if (keptView) {
        // A review's key holds neither mode nor content, so a kept one may be behind in both. It
        // is given the current bundle and mode on every refresh, also when it is already on show.
        if (auto* review = keptView->findChild<EditorUI::MultibufferAllChangesView*>()) {
            review->setBundle(*bundle);
            review->setViewMode(mode);
        }
        if (comparison_ != keptView) {
            comparison_ = keptView;
            comparison_->show();
            // Queued, so the reveal runs after the current refresh has finished switching views.
            QMetaObject::invokeMethod(this, &EditorWorkbenchGroupView::followSectionReveal, Qt::QueuedConnection);
        }
        return true;
    }
    const auto theme = store_->editorThemeMode();
    const std::optional<QString> themeRaw = store_->editorThemeSelectionRaw();
    if (bundle) {
        auto* holder = new QWidget(this);
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        const QPointer<EditorWorkbenchStore> store = store_;
        const auto openComparison = [store](const EditorDomain::EditorComparisonDocument& document) {
            if (store)
                store->openComparison(document, true);
        };
        auto* review = new EditorUI::MultibufferAllChangesView(*bundle, theme, themeRaw, mode, store_->diffViewStateStore(), stateKey, openComparison, holder);
        // Its refused edits outlive it with the workbench, and Reload asks its source again.
        review->setKeptEdits(store_->diffKeptEdits());
        // Reports false once the store is gone.
        review->setReloader([store, url = active->bufferID] { return store && store->reloadComparisonBundle(url); });
        grid->addWidget(review, 0, 0);
        auto* toggle = new EditorDiffModeToggle(*store_, false, holder);
        // Placed in the same grid cell as the review, so the toggle floats over its top right
        // corner instead of taking a row; raise() keeps it in front.
        grid->addWidget(toggle, 0, 0, Qt::AlignTop | Qt::AlignRight);
        toggle->setContentsMargins(8, 8, 8, 8);
        toggle->raise();
        comparison_ = holder;
        // A reveal asked for while the review's tab was being opened.
        QMetaObject::invokeMethod(this, &EditorWorkbenchGroupView::followSectionReveal, Qt::QueuedConnection);
    } else {
        comparison_ = makeComparisonStack(*document, stateKey);
    }
    // The document is empty for a review, which keeps showsOwnEdit() from ever accepting one.
    comparisons_.append(KeptComparison { stateKey, key, bundle.has_value(), comparison_, document });
    // Added once, at creation. A kept view stays in the layout while hidden, where it takes no
    // space, so showing it again needs no new insertion.
    layout_->addWidget(comparison_, 1);
    comparison_->show();
    return true;
}

bool EditorWorkbenchGroupView::showsOwnEdit(const KeptComparison& kept, const EditorDomain::EditorComparisonDocument& document)
{
    if (!kept.view || !kept.document)
        return false;
    // A diff without a write-back cannot have caused the change itself, so new content means a new
    // view for it.
    EditorUI::DiffFileWriteBack* writeBack = writeBackOf(kept.view);
    if (!writeBack)
        return false;
    // An edit still on its way: its landing brings the next document, which is compared then.
    if (writeBack->hasPendingText() || writeBack->isWriting())
        return true;
    // The old side as it was, the new side as the view wrote it: nothing the view does not show.
    return kept.document->left == document.left && writeBack->diskHoldsLastWrite();
}

void EditorWorkbenchGroupView::pruneComparisons(const QString& shownTab, const QString& shownKey)
{
    // Views are kept while their tab is open in this group and, for a comparison, while the
    // mode and the document they were made for are the current ones.
    QSet<QString> open;
    const auto& state = store_->windowState();
    if (const auto found = state.groups.constFind(groupID_); found != state.groups.constEnd()) {
        for (const EditorDomain::EditorTab& tab : found->tabs)
            open.insert(tab.bufferID.toString());
    }
    const QString mode = DomainCoding::rawValue(store_->diffViewMode());
    for (auto it = comparisons_.begin(); it != comparisons_.end();) {
        // Concerns the shown tab only: its view for older content goes here, while views of other
        // tabs wait until their own tab is shown and their key is worked out again.
        const bool sameTabOtherView = it->tab == shownTab && it->key != shownKey;
        // Applies to hidden tabs as well, so a mode switch drops the single comparisons made for
        // the other mode at once. The closing '#' keeps a mode name from matching a longer one
        // that starts with it.
        const bool otherMode = !it->isReview && !it->key.startsWith(it->tab + u'#' + mode + u'#');
        // An edit the disk refused is kept by the store: the diff is made again, showing the disk.
        const EditorUI::DiffFileWriteBack* writeBack = it->isReview ? nullptr : writeBackOf(it->view);
        // While text is pending or a write is under way the outcome is still open, so the view
        // stays; only a divergence with nothing in flight counts as refused.
        const bool refused = writeBack && writeBack->hasDiverged() && !writeBack->hasPendingText() && !writeBack->isWriting();
        if (it->view && open.contains(it->tab) && !sameTabOtherView && !otherMode && !refused) {
            ++it;
            continue;
        }
        if (QWidget* view = it->view) {
            // The pointer would stay set until the deferred deletion, and showComparison() would
            // take the dying view for the current one.
            if (view == comparison_)
                comparison_ = nullptr;
            putAway(view);
            view->deleteLater();
        }
        it = comparisons_.erase(it);
    }
}

// Builds a path header over the diff, with the kept-edit notice below it when the diff can write.
// `key` is the tab's URL alone, without mode or signature, so every view made for the tab passes
// the same one to the view state store.
QWidget* EditorWorkbenchGroupView::makeComparisonStack(const EditorDomain::EditorComparisonDocument& document, const QString& key)
{
    auto* stack = new QWidget(this);
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(stack);
    header->setObjectName(QStringLiteral("editor.diff.pathHeader"));
    header->setFixedHeight(26);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    auto* icon = new QLabel(header);
    if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("doc.text"), QString()))
        icon->setPixmap(Shell::templatePixmap(*image, QSizeF(10, 10), devicePixelRatioF(), palette().color(QPalette::PlaceholderText)));
    row->addWidget(icon);
    const auto side = [](const EditorDomain::EditorComparisonSide& side) { return side.documentID ? std::optional(side.documentID->rawValue) : std::nullopt; };
    // The right side's document ID comes first, then the left's, then the title: a comparison with
    // an ID only on the left shows that one.
    const QString path = side(document.right).value_or(side(document.left).value_or(document.title));
    auto* pathLabel = new QLabel(path, header);
    pathLabel->setObjectName(QStringLiteral("editor.diff.path"));
    pathLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pathLabel->setToolTip(path);
    // Without an explicit minimum, a long path would set the least width of the whole group. The
    // label may be cut short instead, and the tooltip holds the full path.
    pathLabel->setMinimumWidth(40);
    row->addWidget(pathLabel, 1);
    row->addSpacing(8);
    auto* titles = new QLabel(document.left.title + QStringLiteral(" \u27F7 ") + document.right.title, header);
    titles->setObjectName(QStringLiteral("editor.diff.sideTitles"));
    row->addWidget(titles);
    row->addWidget(new EditorDiffModeToggle(*store_, true, header));
    column->addWidget(header);

    const auto theme = store_->editorThemeMode();
    const std::optional<QString> themeRaw = store_->editorThemeSelectionRaw();
    QWidget* diff = nullptr;
    if (store_->diffViewMode() == EditorDomain::EditorDiffViewMode::sideBySide)
        diff = new EditorUI::EditorDiffPaneView(document, false, theme, themeRaw, std::nullopt, caretFocusToken_, store_->diffViewStateStore(), key, stack);
    else
        diff = new EditorUI::UnifiedDiffEditorView(document, theme, themeRaw, std::nullopt, caretFocusToken_, store_->diffViewStateStore(), key, stack);
    column->addWidget(diff, 1);
    // Looked up after the diff has been created, because the search goes through the stack's
    // children. It is null when the diff cannot write, and then there is no notice either.
    if (EditorUI::DiffFileWriteBack* writeBack = writeBackOf(stack)) {
        // What the disk refuses is kept by the workbench, also once this view is gone.
        store_->diffKeptEdits()->attach(writeBack, path);
        column->addWidget(makeKeptEditNotice(writeBack->path(), path, stack));
    }
    return stack;
}

// Builds a row that shows itself only while the keeper holds an edit for `file`; `name` is used
// just for the text.
QWidget* EditorWorkbenchGroupView::makeKeptEditNotice(const QString& file, const QString& name, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("editor.diff.keptEdit"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 8, 4);
    layout->setSpacing(6);
    auto* notice = new QLabel(row);
    notice->setObjectName(QStringLiteral("editor.diff.keptEditNotice"));
    notice->setWordWrap(true);
    layout->addWidget(notice, 1);
    auto* writeMine = new QToolButton(row);
    writeMine->setObjectName(QStringLiteral("editor.diff.writeMine"));
    writeMine->setText(tr("Write Mine"));
    writeMine->setToolTip(tr("Write your edit over the file as it is on disk now"));
    layout->addWidget(writeMine);
    auto* discardMine = new QToolButton(row);
    discardMine->setObjectName(QStringLiteral("editor.diff.discardMine"));
    discardMine->setText(tr("Discard Mine"));
    discardMine->setToolTip(tr("Let your edit go and keep the file as it is on disk"));
    layout->addWidget(discardMine);
    const std::shared_ptr<EditorUI::DiffKeptEdits> keeper = store_->diffKeptEdits();
    // Shared by the three handlers below, so the failures of the last write attempt appear in the
    // notice whenever it is next updated.
    auto problems = std::make_shared<QStringList>();
    // The keeper is captured weakly because this closure is stored in a connection on the keeper
    // itself; a strong reference would keep it alive through its own signal.
    const auto update = [row, notice, file, name, problems, weak = std::weak_ptr<EditorUI::DiffKeptEdits>(keeper)] {
        const auto kept = weak.lock();
        const bool shows = kept && kept->edit(file).has_value();
        QStringList lines { tr("Your edit to %1 was not written: the file changed on disk. The diff shows it as it is now.").arg(name) };
        lines << *problems;
        notice->setText(lines.join(u'\n'));
        row->setVisible(shows);
    };
    connect(keeper.get(), &EditorUI::DiffKeptEdits::changed, row, update);
    connect(writeMine, &QToolButton::clicked, row, [weak = std::weak_ptr<EditorUI::DiffKeptEdits>(keeper), file, problems, update, row] {
        if (const auto kept = weak.lock()) {
            // The completion may arrive after the diff view has been closed. `problems` is owned
            // jointly and can still be set, but update() uses the row and label directly, so it
            // runs only while the row exists.
            kept->writeOver({ file }, [row = QPointer<QWidget>(row), problems, update](const QStringList& failed) {
                *problems = failed;
                if (row)
                    update();
            });
        }
    });
    connect(discardMine, &QToolButton::clicked, row, [weak = std::weak_ptr<EditorUI::DiffKeptEdits>(keeper), file, problems] {
        // Emptied first, so an update triggered by the discard does not repeat failures of an
        // earlier write.
        problems->clear();
        if (const auto kept = weak.lock())
            kept->discard({ file });
    });
    // Called once by hand: an edit may already be held from an earlier view of the same file, and
    // no change signal would announce it.
    update();
    return row;
}

void EditorWorkbenchGroupView::followFocusTokens()
{
    if (!store_)
        return;
    const bool caret = std::exchange(caretFocusToken_, store_->editorCaretFocusToken()) != caretFocusToken_;
    const bool find = std::exchange(findToken_, store_->allChangesFindToken()) != findToken_;
    // The tokens are taken over before this check, so a request made while another group had the
    // focus is not carried out late when this one gains it.
    if (store_->windowState().focusedGroupID != std::optional(groupID_))
        return;
    if (!comparison_) {
        if (caret && editor_)
            editor_->focusText();
        return;
    }
    if (auto* review = comparison_->findChild<EditorUI::MultibufferAllChangesView*>()) {
        // Search comes before the caret when both were asked for. Only a review has this search; a
        // find request does nothing for a file or a single comparison.
        if (find)
            review->focusSearch();
        else if (caret && review->editor())
            review->editor()->setFocus(Qt::OtherFocusReason);
    } else if (caret) {
        if (auto* pane = comparison_->findChild<EditorUI::EditorDiffPaneView*>())
            pane->setCaretFocusToken(caretFocusToken_);
        else if (auto* unified = comparison_->findChild<EditorUI::UnifiedDiffEditorView*>())
            unified->setCaretFocusToken(caretFocusToken_);
    }
}

void EditorWorkbenchGroupView::followAppearance()
{
    // Diffs and reviews own their editors: they take a new theme as the store's editors do.
    if (!store_)
        return;
    const std::optional<QString> raw = store_->editorThemeSelectionRaw();
    // Goes through all kept views, not just the shown one, so a hidden tab does not come back in
    // the old theme.
    for (const KeptComparison& kept : std::as_const(comparisons_)) {
        if (!kept.view)
            continue;
        if (auto* review = kept.view->findChild<EditorUI::MultibufferAllChangesView*>())
            review->setThemeSelectionRaw(raw);
        // A single comparison's diff is a direct child of its stack. Stopping the search there
        // leaves anything nested inside a review to the review.
        if (auto* pane = kept.view->findChild<EditorUI::EditorDiffPaneView*>(QString(), Qt::FindDirectChildrenOnly))
            pane->setThemeSelectionRaw(raw);
        if (auto* unified = kept.view->findChild<EditorUI::UnifiedDiffEditorView*>(QString(), Qt::FindDirectChildrenOnly))
            unified->setThemeSelectionRaw(raw);
    }
}

void EditorWorkbenchGroupView::followSectionReveal()
{
    // Each request once, to the review this group shows.
    const auto& reveal = store_ ? store_->pendingSectionReveal() : std::nullopt;
    if (!reveal || reveal->token == shownRevealToken_ || !comparison_)
        return;
    auto* review = comparison_->findChild<EditorUI::MultibufferAllChangesView*>();
    if (!review)
        return;
    // Recorded only once a review is there to take it. A request that arrives before the review is
    // built stays open, and the queued call from showComparison() picks it up.
    shownRevealToken_ = reveal->token;
    review->revealSection(EditorDomain::EditorSectionReveal { reveal->path, reveal->token });
}

void EditorWorkbenchGroupView::mousePressEvent(QMouseEvent* event)
{
    // Covers presses on the group's own surface, which the event filter leaves out because a
    // widget is not its own ancestor.
    if (store_)
        store_->focusGroup(groupID_);
    QWidget::mousePressEvent(event);
}

// Runs for every event in the application, so the cheap type test comes first. The widget test
// must precede the cast, since windows and other plain objects receive events too.
bool EditorWorkbenchGroupView::eventFilter(QObject* watched, QEvent* event)
{
    // A press on the group's text or its other widgets, which take it themselves, is a press in
    // the group: it becomes the one files open in, before the press moves the keyboard.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && store_
        && store_->windowState().focusedGroupID != std::optional(groupID_) && isAncestorOf(static_cast<QWidget*>(watched)))
        store_->focusGroup(groupID_);
    // The event is only observed: false lets the pressed widget handle it as usual.
    return false;
}

} // namespace EditorWorkbench
