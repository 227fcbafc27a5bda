#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"
#include "EditorWorkbench/Views/EditorWorkbenchTabStripView.h"
#include "EditorWorkbench/Views/ExternalChangeBanner.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/ZirkoTextEditor.h"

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
    connect(&store, &EditorWorkbenchStore::feedbackPosted, this, &EditorWorkbenchGroupView::showFeedback);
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

void EditorWorkbenchGroupView::mousePressEvent(QMouseEvent* event)
{
    if (store_)
        store_->focusGroup(groupID_);
    QWidget::mousePressEvent(event);
}

} // namespace EditorWorkbench
