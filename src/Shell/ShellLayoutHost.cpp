/*
 * Places the panels, the centre and the dividers by setting their geometry directly, without a
 * QLayout. Layout changes, drag steps, animation ticks and resizes all lead to relayout(), which
 * works from the kept layout, the drag's drafts and the shown fractions. The dividers' callbacks
 * feed the drag state; at the release one command is applied to the kept layout, which is then
 * emitted.
 */
#include "Shell/ShellLayoutHost.h"

#include "Shell/ShellBottomPanelSlot.h"
#include "Shell/ShellContent.h"
#include "Shell/ShellPanelResizeDivider.h"
#include "ShellDomain/ShellLayoutService.h"

#include <QEasingCurve>

#include <algorithm>
#include <cmath>

namespace Shell {

namespace {

int rounded(double value)
{
    return static_cast<int>(std::lround(value));
}

} // namespace

ShellPanelSlot::ShellPanelSlot(Edge edge, QWidget* content, QWidget* parent) : QWidget(parent), edge_(edge)
{
    replaceContent(this, content_, content);
}

void ShellPanelSlot::setContentWidth(double width)
{
    if (contentWidth_ == width)
        return;
    contentWidth_ = width;
    // A new content width alone sends the slot no resize event, so the content is placed from
    // here.
    place();
}

void ShellPanelSlot::resizeEvent(QResizeEvent*)
{
    place();
}

void ShellPanelSlot::place()
{
    if (content_ == nullptr)
        return;
    // A leading slot narrowed to 60 with content 240 wide puts the content at x = 60 - 240 = -180,
    // leaving its right 60 points in view; a trailing slot keeps x = 0 and shows the left part.
    const int w = rounded(contentWidth_);
    // Pinned to the window's edge: a slot narrower than its content shows the content's inner part.
    content_->setGeometry(edge_ == Edge::leading ? width() - w : 0, 0, w, height());
}

ShellLayoutHost::ShellLayoutHost(QWidget* left, QWidget* right, QWidget* bottom, QWidget* content, QWidget* parent)
    : QWidget(parent), top_(new QWidget(this)), leftSlot_(new ShellPanelSlot(ShellPanelSlot::Edge::leading, left, top_)),
      rightSlot_(new ShellPanelSlot(ShellPanelSlot::Edge::trailing, right, top_)), centre_(content),
      bottomSlot_(new ShellBottomPanelSlot(bottom, this)),
      leftDivider_(new ShellPanelResizeDivider(ShellPanelResizeDivider::Axis::vertical, true,
          [this](double d) { dragLeftDivider(d); }, [this] { endDrag(); }, top_)),
      rightDivider_(new ShellPanelResizeDivider(ShellPanelResizeDivider::Axis::vertical, true,
          [this](double d) { dragRightDivider(d); }, [this] { endDrag(); }, top_)),
      bottomDivider_(new ShellPanelResizeDivider(ShellPanelResizeDivider::Axis::horizontal, true,
          [this](double d) { dragBottomDivider(d); }, [this] { endDrag(); }, this))
{
    // An empty widget takes the place of a missing centre, so relayout() can use centre_ without a
    // null check.
    if (centre_ == nullptr)
        centre_ = new QWidget;
    centre_->setParent(top_);
    // The side dividers overlap the centre and the slots, so the stacking order matters: under a
    // neighbour, half of a strip would get no presses.
    centre_->lower();
    leftDivider_->raise();
    rightDivider_->raise();
    // By reference, since the array starts out with null pointers and this loop fills it. The
    // host, as parent, owns the animations.
    for (QVariantAnimation*& animation : animations_) {
        animation = new QVariantAnimation(this);
        animation->setDuration(animationMilliseconds);
        animation->setEasingCurve(QEasingCurve::InOutCubic);
    }
    for (const Panel panel : { leftPanel, rightPanel, bottomPanel }) {
        connect(animations_[panel], &QVariantAnimation::valueChanged, this, [this, panel](const QVariant& value) {
            shown_[panel] = value.toDouble();
            relayout();
        });
    }
    // The fractions start at their end values, so panels visible in the initial layout are there
    // at once instead of sliding in.
    shown_ = { layout_.leftPanel.isVisible ? 1.0 : 0.0, layout_.rightPanel.isVisible ? 1.0 : 0.0, layout_.bottomPanel.isVisible ? 1.0 : 0.0 };
    relayout();
}

void ShellLayoutHost::setLayoutState(const ShellDomain::ShellLayoutState& layout)
{
    // The old visibility is needed after the assignment, to tell which panels have to slide.
    const ShellDomain::ShellLayoutState before = layout_;
    layout_ = layout;
    if (before.leftPanel.isVisible != layout.leftPanel.isVisible)
        animate(leftPanel, layout.leftPanel.isVisible);
    if (before.rightPanel.isVisible != layout.rightPanel.isVisible)
        animate(rightPanel, layout.rightPanel.isVisible);
    if (before.bottomPanel.isVisible != layout.bottomPanel.isVisible)
        animate(bottomPanel, layout.bottomPanel.isVisible);
    // Needed without any animation too: a size may have changed, or animate() may have set a
    // fraction directly, which lays out nothing by itself.
    relayout();
}

bool ShellLayoutHost::isAnimating() const
{
    return std::any_of(animations_.begin(), animations_.end(),
        [](const QVariantAnimation* animation) { return animation->state() == QAbstractAnimation::Running; });
}

void ShellLayoutHost::animate(Panel panel, bool visible)
{
    QVariantAnimation* animation = animations_[panel];
    animation->stop();
    const double target = visible ? 1.0 : 0.0;
    // During a drag panels follow the pointer without easing, and so do visibility changes.
    if (drag_.target || !isVisible()) {
        shown_[panel] = target;
        return;
    }
    // Starts from what is in view: a panel hidden again when 0.4 of it shows slides from 0.4 to 0
    // without a jump, over the full duration.
    animation->setStartValue(shown_[panel]);
    animation->setEndValue(target);
    animation->start();
}

void ShellLayoutHost::dragLeftDivider(double displacement)
{
    drag_.dragLeftDivider(layout_, displacement, width());
    relayout();
}

void ShellLayoutHost::dragRightDivider(double displacement)
{
    drag_.dragRightDivider(layout_, displacement, width());
    relayout();
}

void ShellLayoutHost::dragBottomDivider(double displacement)
{
    drag_.dragBottomDivider(layout_, displacement, height());
    relayout();
}

void ShellLayoutHost::endDrag()
{
    const auto command = drag_.endDrag();
    if (!command)
        return;
    // The drag's drafts are already gone, so the command must reach layout_ before relayout(), or
    // the panel would fall back to its old size.
    ShellDomain::ShellLayoutService().apply(*command, layout_);
    relayout();
    Q_EMIT layoutStateCommitted(layout_);
}

void ShellLayoutHost::resizeEvent(QResizeEvent*)
{
    relayout();
}

// With a width of 1000, a left panel of 240 fully shown and a right one of 300 half shown, l =
// 240, r = 150 and c = 610. The right slot then starts at 850, while its content stays 300 wide
// and is cut off. The centre gives way first, down to zero.
void ShellLayoutHost::relayout()
{
    const double w = width();
    const double h = height();
    const double leftWidth = drag_.effectiveLeftWidth(layout_);
    const double rightWidth = drag_.effectiveRightWidth(layout_);
    const double l = leftWidth * shown(leftPanel);
    const double r = rightWidth * shown(rightPanel);
    const double c = std::max(w - l - r, 0.0);
    const bool bottomShown = shown(bottomPanel) > 0;
    // Unlike the side dividers, this one takes room of its own: with a height of 800 and a bottom
    // panel of 200 fully shown, d = 6, b = 200 and t = 594.
    const double d = bottomShown ? ShellPanelResizeDivider::thickness * shown(bottomPanel) : 0;
    const double b = drag_.effectiveBottomHeight(layout_) * shown(bottomPanel);
    const double t = std::max(h - d - b, 0.0);
    const int top = rounded(t);

    top_->setGeometry(0, 0, rounded(w), top);
    leftSlot_->setVisible(shown(leftPanel) > 0);
    leftSlot_->setContentWidth(leftWidth);
    leftSlot_->setGeometry(0, 0, rounded(l), top);
    centre_->setGeometry(rounded(l), 0, rounded(c), top);
    rightSlot_->setVisible(shown(rightPanel) > 0);
    rightSlot_->setContentWidth(rightWidth);
    rightSlot_->setGeometry(rounded(l + c), 0, rounded(r), top);

    const int half = ShellPanelResizeDivider::thickness / 2;
    // The divider goes as soon as the layout hides the panel, while the slot stays until its slide
    // has ended.
    leftDivider_->setVisible(layout_.leftPanel.isVisible && shown(leftPanel) > 0);
    leftDivider_->setGeometry(rounded(l) - half, 0, ShellPanelResizeDivider::thickness, top);
    rightDivider_->setVisible(layout_.rightPanel.isVisible && shown(rightPanel) > 0);
    rightDivider_->setGeometry(rounded(w - r) - half, 0, ShellPanelResizeDivider::thickness, top);

    bottomDivider_->setVisible(layout_.bottomPanel.isVisible && bottomShown);
    bottomDivider_->setGeometry(0, top, rounded(w), rounded(d));
    bottomSlot_->setVisible(bottomShown);
    bottomSlot_->setContentHeight(drag_.effectiveBottomHeight(layout_));
    bottomSlot_->setGeometry(0, top + rounded(d), rounded(w), rounded(b));
}

} // namespace Shell
