/*
 * Lays out and refreshes a pane's status bar, with the folder and branch segments on the left and
 * the diff and pull request segments pushed to the right. The constructor creates the segments
 * once; setInputs then stores the new inputs and rewrites each segment's content, action and,
 * except for the folder, visibility from them. The segment getters read the same stored inputs, so
 * they agree with what setInputs last showed or hid. The segments paint themselves, and the bar
 * fills only the background behind them.
 */
#include "Kavrello/Panes/Views/ProcessStatusBarView.h"

#include "Kavrello/Panes/Views/PaneChromeColors.h"
#include "Kavrello/Panes/Views/PaneChromeFonts.h"
#include "Kavrello/Panes/Views/StatusSegment.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Kavrello {

using namespace PaneChromeColors;

ProcessStatusBarView::ProcessStatusBarView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("kavrello.pane.statusBar"));
    setFont(PaneChromeFonts::system(10.5));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    folder_ = new StatusSegment(QStringLiteral("kavrello.pane.statusBar.folder"), this);
    branch_ = new StatusSegment(QStringLiteral("kavrello.pane.statusBar.branch"), this);
    diff_ = new StatusSegment(QStringLiteral("kavrello.pane.statusBar.diff"), this);
    pr_ = new StatusSegment(QStringLiteral("kavrello.pane.statusBar.pr"), this);
    row->addWidget(folder_);
    row->addWidget(branch_);
    // The expanding spacer takes the spare width, at least 6 pixels, which keeps the diff and pull
    // request at the right edge even while the branch is hidden.
    row->addSpacerItem(new QSpacerItem(6, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(diff_);
    row->addWidget(pr_);
    setMinimumHeight(minimumHeight);
    // Needs the four segments to exist already. Empty inputs carry no callbacks, so the bar starts
    // with its segments disabled.
    setInputs({});
}

StatusSegment* ProcessStatusBarView::branchSegment() const
{
    // Decided from the inputs, not isVisible(), which is also false while the bar itself has not
    // been shown.
    return inputs_.dto.branch ? branch_ : nullptr;
}

StatusSegment* ProcessStatusBarView::diffSegment() const
{
    return inputs_.dto.hasDiff() ? diff_ : nullptr;
}

StatusSegment* ProcessStatusBarView::pullRequestSegment() const
{
    return inputs_.dto.pr ? pr_ : nullptr;
}

void ProcessStatusBarView::setInputs(Inputs inputs)
{
    inputs_ = std::move(inputs);
    // Refers to the stored copy, because the parameter has been moved from by now.
    const auto& dto = inputs_.dto;
    using Icon = Shell::IconSetImage;
    folder_->setContent({ Icon { QStringLiteral("folder"), 11, QStringLiteral("folder.fill") }, 4, { { dto.folder, {}, {} } } });
    folder_->setAction(inputs_.onOpenFolder);

    // A hidden segment still gets content, with an empty string for the missing branch; the layout
    // gives it no room.
    branch_->setVisible(dto.branch.has_value());
    branch_->setContent(
        { Icon { QStringLiteral("git-branch"), 9, QStringLiteral("arrow.triangle.branch") }, 3, { { dto.branch.value_or(QString()), {}, {} } } });
    branch_->setAction(inputs_.onOpenBranch);

    diff_->setVisible(dto.hasDiff());
    const QFont mono = PaneChromeFonts::monospaced(10);
    // Plain decimal, no grouping.
    diff_->setContent({ std::nullopt, 4,
        { { QStringLiteral("+") + QString::number(dto.additions.value_or(0)), withOpacity(green().resolved(this), 0.9), mono },
            { QStringLiteral("\u2212") + QString::number(dto.deletions.value_or(0)), withOpacity(red().resolved(this), 0.9), mono } } });
    diff_->setAction(inputs_.onOpenDiff);

    pr_->setVisible(dto.pr.has_value());
    pr_->setContent({ Icon { QStringLiteral("git-pull-request"), 9, QStringLiteral("arrow.triangle.pull") }, 3,
        { { dto.pr ? QStringLiteral("#") + QString::number(dto.pr->number) : QString(), {}, {} } } });
    pr_->setAction(inputs_.onOpenPR);
    update();
}

QSize ProcessStatusBarView::sizeHint() const
{
    // The width comes from the layout, while the height stays at the bar's minimum.
    return { QWidget::sizeHint().width(), minimumHeight };
}

void ProcessStatusBarView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paneChromeBackground().resolved(this));
}

} // namespace Kavrello
