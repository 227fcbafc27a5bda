#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorDiffModeToggle.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/ExternalChangeBanner.h"

#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

#include "Shell/ShellIconImage.h"

#include "DomainCoding/RawValues.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace EditorWorkbench {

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
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("editor.group.status"));
    status_->setContentsMargins(12, 5, 12, 5);
    status_->setWordWrap(true);
    layout_->addWidget(status_);
    empty_ = new QLabel(tr("Open a file from the Workspace panel"), this);
    empty_->setObjectName(QStringLiteral("editor.group.empty"));
    empty_->setAlignment(Qt::AlignCenter);
    layout_->addWidget(empty_, 1);
    feedbackTimer_.setSingleShot(true);
    feedbackTimer_.setInterval(4000);
    connect(&feedbackTimer_, &QTimer::timeout, this, [this] {
        feedback_.clear();
        refresh();
    });
    connect(&store, &EditorWorkbenchStore::windowStateChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::externalChangedURLsChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::documentStateChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::diffViewModeChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::comparisonBundlesChanged, this, &EditorWorkbenchGroupView::refresh);
    connect(&store, &EditorWorkbenchStore::feedbackPosted, this, &EditorWorkbenchGroupView::showFeedback);
    connect(&store, &EditorWorkbenchStore::focusTokensChanged, this, &EditorWorkbenchGroupView::followFocusTokens);
    connect(&store, &EditorWorkbenchStore::fontSizeChanged, this, &EditorWorkbenchGroupView::rebuildContent);
    caretFocusToken_ = store.editorCaretFocusToken();
    findToken_ = store.allChangesFindToken();
    refresh();
}

void EditorWorkbenchGroupView::showFeedback(const QString& text)
{
    // Only the focused group speaks, so one message is not shown in every group.
    if (!store_ || store_->windowState().focusedGroupID != std::optional(groupID_))
        return;
    feedback_ = text;
    feedbackTimer_.start();
    refresh();
}

void EditorWorkbenchGroupView::rebuildContent()
{
    QWidget* focused = QApplication::focusWidget();
    const auto holds = [focused](QWidget* view) { return view && focused && (view == focused || view->isAncestorOf(focused)); };
    QWidget* oldContent = holds(editor_) ? static_cast<QWidget*>(editor_) : holds(comparison_) ? static_cast<QWidget*>(comparison_) : nullptr;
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
    const qsizetype rank = oldContent ? alike(oldContent).indexOf(focused) : -1;
    for (QWidget* old : { static_cast<QWidget*>(editor_), static_cast<QWidget*>(comparison_) }) {
        if (old) {
            old->hide();
            old->deleteLater();
        }
    }
    editor_ = nullptr;
    shownCoordinator_ = nullptr;
    comparison_ = nullptr;
    comparisonKey_.clear();
    refresh();
    QWidget* content = editor_ ? static_cast<QWidget*>(editor_) : static_cast<QWidget*>(comparison_);
    if (!oldContent || !content)
        return;
    // The keyboard stays where it was: in the new content's counterpart of the widget that had it.
    alike(content).value(rank, content)->setFocus(Qt::OtherFocusReason);
}

void EditorWorkbenchGroupView::refresh()
{
    if (!store_)
        return;
    const auto& state = store_->windowState();
    const auto found = state.groups.constFind(groupID_);
    const bool hasTabs = found != state.groups.constEnd() && !found->tabs.empty();
    const EditorDomain::EditorTab* active = hasTabs ? found->activeTab() : nullptr;
    strip_->setVisible(hasTabs);
    strip_->refresh();
    empty_->setVisible(!hasTabs);

    if (showComparison(active)) {
        if (editor_) {
            editor_->hide();
            editor_->deleteLater();
        }
        shownCoordinator_ = nullptr;
        shownURL_.clear();
        banner_->hide();
        status_->setVisible(!feedback_.isEmpty());
        status_->setText(feedback_);
        return;
    }

    EditorUI::EditorCoordinator* coordinator = active ? store_->coordinator(*active) : nullptr;
    const QUrl url = active ? EditorWorkbenchStore::standardized(active->bufferID) : QUrl();
    if (coordinator != shownCoordinator_ || !editor_ || url != shownURL_) {
        if (editor_) {
            editor_->hide();
            editor_->deleteLater();
        }
        shownCoordinator_ = coordinator;
        shownURL_ = url;
        if (coordinator) {
            editor_ = new EditorUI::ZirkoTextEditor(coordinator, true, {}, this);
            layout_->addWidget(editor_, 1);
        }
    }

    const bool changedOnDisk = active && store_->externalChangedURLs().contains(url);
    banner_->setVisible(changedOnDisk);
    if (changedOnDisk) {
        banner_->setFileName(active->title);
        const QPointer<EditorWorkbenchStore> store = store_;
        banner_->onReload = [store, url] {
            if (store)
                store->reloadFromDisk(url);
        };
        banner_->onKeepMine = [store, url] {
            if (store)
                store->clearExternalChange(url);
        };
    }

    QStringList lines;
    if (active) {
        if (const QString reason = store_->readOnlyReason(url); !reason.isEmpty())
            lines << tr("%1 is read-only: %2").arg(active->title, reason);
        if (const QString error = store_->saveError(url); !error.isEmpty())
            lines << tr("%1 could not be saved: %2. Your edits are kept.").arg(active->title, error);
    }
    if (!feedback_.isEmpty())
        lines << feedback_;
    status_->setText(lines.join(u'\n'));
    status_->setVisible(!lines.isEmpty());
}

bool EditorWorkbenchGroupView::showComparison(const EditorDomain::EditorTab* active)
{
    using Mode = EditorDomain::EditorDiffViewMode;
    const auto bundle = active ? store_->comparisonBundle(active->bufferID) : std::nullopt;
    const auto document = active && !bundle ? store_->comparisonDocument(*active) : std::nullopt;
    if (!bundle && !document) {
        if (comparison_) {
            comparison_->hide();
            comparison_->deleteLater();
            comparison_ = nullptr;
        }
        comparisonKey_.clear();
        return false;
    }
    const QString stateKey = active->bufferID.toString();
    const Mode mode = store_->diffViewMode();
    // A review keeps its view across modes and new bundles of its id; a comparison's view is
    // made for its document and mode.
    const QString key = bundle ? stateKey : stateKey + u'#' + DomainCoding::rawValue(mode);
    auto* review = comparison_ ? comparison_->findChild<EditorUI::MultibufferAllChangesView*>() : nullptr;
    if (comparison_ && key == comparisonKey_) {
        if (review) {
            review->setBundle(*bundle);
            review->setViewMode(mode);
        }
        return true;
    }
    if (comparison_) {
        comparison_->hide();
        comparison_->deleteLater();
    }
    comparisonKey_ = key;
    const auto theme = store_->editorThemeMode();
    const std::optional<QString> themeRaw = store_->editorThemeSelectionRaw();
    if (bundle) {
        auto* holder = new QWidget(this);
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(new EditorUI::MultibufferAllChangesView(*bundle, theme, themeRaw, mode, store_->diffViewStateStore(), stateKey, holder), 0, 0);
        auto* toggle = new EditorDiffModeToggle(*store_, false, holder);
        grid->addWidget(toggle, 0, 0, Qt::AlignTop | Qt::AlignRight);
        toggle->setContentsMargins(8, 8, 8, 8);
        toggle->raise();
        comparison_ = holder;
    } else {
        comparison_ = makeComparisonStack(*document, stateKey);
    }
    layout_->addWidget(comparison_, 1);
    comparison_->show();
    return true;
}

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
    const QString path = side(document.right).value_or(side(document.left).value_or(document.title));
    auto* pathLabel = new QLabel(path, header);
    pathLabel->setObjectName(QStringLiteral("editor.diff.path"));
    pathLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    pathLabel->setToolTip(path);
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
    if (store_->diffViewMode() == EditorDomain::EditorDiffViewMode::sideBySide)
        column->addWidget(new EditorUI::EditorDiffPaneView(document, false, theme, themeRaw, std::nullopt, caretFocusToken_, store_->diffViewStateStore(), key, stack), 1);
    else
        column->addWidget(new EditorUI::UnifiedDiffEditorView(document, theme, themeRaw, std::nullopt, caretFocusToken_, store_->diffViewStateStore(), key, stack), 1);
    return stack;
}

void EditorWorkbenchGroupView::followFocusTokens()
{
    if (!store_)
        return;
    const bool caret = std::exchange(caretFocusToken_, store_->editorCaretFocusToken()) != caretFocusToken_;
    const bool find = std::exchange(findToken_, store_->allChangesFindToken()) != findToken_;
    if (!comparison_ || store_->windowState().focusedGroupID != std::optional(groupID_))
        return;
    if (auto* review = comparison_->findChild<EditorUI::MultibufferAllChangesView*>()) {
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

void EditorWorkbenchGroupView::mousePressEvent(QMouseEvent* event)
{
    if (store_)
        store_->focusGroup(groupID_);
    QWidget::mousePressEvent(event);
}

} // namespace EditorWorkbench
