/*
 * Draws one workspace's header row and turns mouse input on it into calls on the panel. The row
 * keeps only a copy of its workspace and its position, both set by refresh(); hover, editing,
 * arming and agent state are asked through the Actions callbacks at the moment of use. Because
 * nothing notifies the row when that state changes, the panel must refresh it afterwards. slot()
 * alone decides what the trailing area holds, and painting, hit testing, tooltips and
 * accessibility marks all consult it, so they agree on which controls exist.
 */
#include "Kavrello/Sidebar/KavrelloWorkspaceRow.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Shell/IconSetImage.h"
#include "Kavrello/Sidebar/AccessibleMark.h"
#include "Kavrello/SidebarModel/WorkspaceTitleSlug.h"
#include "Kavrello/Sidebar/LeftPanelChords.h"

#include <QContextMenuEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

namespace Kavrello {

namespace {

// With a row 200 wide, the title spans x 6 to 148, the slot starts at 154, and the two buttons sit
// at 160 and 178. The slot's 40 pixels hold both buttons and the gap between them: 16 + 2 + 16 =
// 34.
constexpr int headerSidePadding = 6;
constexpr int headerTopPadding = 4;
constexpr int headerHeaderHeight = 18;
constexpr int headerSlotWidth = 40;
constexpr int headerSlotHeight = 16;
constexpr int headerButtonSide = 16;

QColor accent(const QWidget* widget)
{
    return widget->palette().color(QPalette::Highlight);
}

} // namespace

// The callbacks are called without a check for empty ones, and makeTitleEditor is called right
// here, so Actions must arrive filled in. The child widgets start without names or positions,
// which the first refresh() supplies.
KavrelloWorkspaceRow::KavrelloWorkspaceRow(Actions actions, const QUuid& areaID)
    : actions_(std::move(actions))
    , areaID_(areaID)
{
    setFixedHeight(rowHeight);
    editor_ = actions_.makeTitleEditor(this);
    editor_->hide();
    spinner_ = new BrailleSpinner(this);
    spinner_->hide();
    renameMark_ = new AccessibleMark(this);
    closeMark_ = new AccessibleMark(this);
    handMark_ = new AccessibleMark(this);
}

bool KavrelloWorkspaceRow::isActive() const
{
    return actions_.isActive();
}

bool KavrelloWorkspaceRow::isHovered() const
{
    return actions_.isHovered();
}

bool KavrelloWorkspaceRow::isEditing() const
{
    return actions_.isEditing();
}

bool KavrelloWorkspaceRow::isCloseArmed() const
{
    return actions_.isCloseArmed();
}

KavrelloWorkspaceRow::Slot KavrelloWorkspaceRow::slot() const
{
    // An edited row skips the buttons even under the pointer, but can still show a digit, hand or
    // spinner.
    if (isHovered() && !isEditing())
        return Slot::buttons;
    // index_ counts from zero, so positions 0 to 8 show 1 to 9. The tenth row falls through and
    // goes on showing its agent state while the modifiers are held.
    if (actions_.commandHeld() && index_ < 9)
        return Slot::digit;
    if (actions_.awaitsInput())
        return Slot::hand;
    if (actions_.agentWorks())
        return Slot::spinner;
    return Slot::empty;
}

QString KavrelloWorkspaceRow::displayedTitle() const
{
    return WorkspaceSidebar::upperCasedTitle(area_.title);
}

QRect KavrelloWorkspaceRow::titleRect() const
{
    // The last 6 is the gap between title and slot. The lower bound of 0 keeps the width from
    // going negative when the panel is very narrow.
    return QRect(headerSidePadding, headerTopPadding, std::max(0, width() - 2 * headerSidePadding - headerSlotWidth - 6), headerHeaderHeight);
}

QRect KavrelloWorkspaceRow::closeButtonRect() const
{
    return QRect(width() - headerSidePadding - headerButtonSide, headerTopPadding + (headerHeaderHeight - headerButtonSide) / 2, headerButtonSide, headerButtonSide);
}

QRect KavrelloWorkspaceRow::renameButtonRect() const
{
    return closeButtonRect().translated(-(headerButtonSide + 2), 0);
}

// The copy is stored first because slot() reads index_ and placeChildren() reads area_.
// refreshState() passes the held copy back in, so the same path serves both new data and a mere
// change of view state.
void KavrelloWorkspaceRow::refresh(const KavrelloWorkspaceArea& area, qsizetype index)
{
    area_ = area;
    index_ = index;
    const QString slug = WorkspaceSidebar::workspaceTitleSlug(area.title);
    setObjectName(QStringLiteral("leftPanel.workspace.") + slug);
    setAccessibleName(objectName());
    setAccessibleDescription(isActive() ? QStringLiteral("selected") : QStringLiteral("notSelected"));
    const Slot shown = slot();
    const bool editing = isEditing();
    // Started only when the editor is about to appear, so a refresh in the middle of typing, such
    // as one caused by agent activity, does not load the text again.
    if (editing && !editor_->isVisible())
        editor_->start(actions_.editorText());
    editor_->setVisible(editing);
    spinner_->setObjectName(QStringLiteral("leftPanel.workspace.aiActive.") + slug);
    spinner_->setColor(KavrelloColors::secondaryText().resolved(this));
    spinner_->setVisible(shown == Slot::spinner);
    placeChildren();
    update();
}

// Runs on refresh and on every resize, since the trailing positions are measured from the right
// edge. The marks lie where paintEvent() draws the pictures; change the geometry in both places
// together.
void KavrelloWorkspaceRow::placeChildren()
{
    // Two pixels wider on the left and one taller above and below than the painted title, which
    // makes the editor 20 high.
    editor_->setGeometry(titleRect().adjusted(-2, -1, 0, 1));
    const QSize hint = spinner_->sizeHint();
    spinner_->setGeometry(QRect(QPoint(width() - headerSidePadding - hint.width(), headerTopPadding + (headerHeaderHeight - hint.height()) / 2), hint));
    const QString slug = WorkspaceSidebar::workspaceTitleSlug(area_.title);
    const Slot shown = slot();
    renameMark_->place(QStringLiteral("leftPanel.workspace.rename.") + slug, QStringLiteral("Rename workspace"), renameButtonRect(), shown == Slot::buttons);
    closeMark_->place(QStringLiteral("leftPanel.workspace.close.") + slug,
        isCloseArmed() ? QStringLiteral("Confirm close workspace") : QStringLiteral("Close workspace"), closeButtonRect(), shown == Slot::buttons);
    handMark_->place(QStringLiteral("leftPanel.workspace.awaitingInput.") + slug, QStringLiteral("An agent needs your input"),
        QRect(width() - headerSidePadding - 14, headerTopPadding + (headerHeaderHeight - headerSlotHeight) / 2, 14, headerSlotHeight),
        shown == Slot::hand);
}

void KavrelloWorkspaceRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void KavrelloWorkspaceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool active = isActive();
    const QColor secondary = KavrelloColors::secondaryText().resolved(this);
    // The editor occupies this place during a rename, so the title is left out rather than drawn
    // behind it.
    if (!isEditing()) {
        QFont font = this->font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
        painter.setFont(font);
        painter.setPen(active ? accent(this) : secondary);
        const QRect title = titleRect();
        painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, painter.fontMetrics().elidedText(displayedTitle(), Qt::ElideRight, title.width()));
    }
    QColor line = KavrelloColors::hairline(this);
    if (!active)
        line.setAlphaF(line.alphaF() * 0.6);
    // y is 4 + 18 + 5 = 27, the last pixel line of the 28 pixel row.
    painter.fillRect(QRect(headerSidePadding, headerTopPadding + headerHeaderHeight + 5, width() - 2 * headerSidePadding, 1), line);
    const QRect slotRect(width() - headerSidePadding - headerSlotWidth, headerTopPadding + (headerHeaderHeight - headerSlotHeight) / 2, headerSlotWidth, headerSlotHeight);
    switch (slot()) {
    case Slot::buttons: {
        Shell::IconSetImage { QStringLiteral("pencil"), 11, QStringLiteral("pencil") }.draw(painter, renameButtonRect(), secondary);
        // Arming changes the picture, the tooltip and the accessible text, but not the button's
        // rectangle, so a second click at the same spot confirms.
        if (isCloseArmed()) {
            QColor halo(Qt::red);
            halo.setAlphaF(0.16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(halo);
            painter.drawEllipse(closeButtonRect());
            Shell::IconSetImage { QStringLiteral("circle-x"), 13, QStringLiteral("xmark.circle.fill") }.draw(
                painter, closeButtonRect(), QColor(Qt::red));
        } else {
            Shell::IconSetImage { QStringLiteral("x"), 11, QStringLiteral("xmark") }.draw(painter, closeButtonRect(), secondary);
        }
        break;
    }
    case Slot::digit: {
        QFont font = this->font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(active ? accent(this) : secondary);
        painter.drawText(slotRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(index_ + 1));
        break;
    }
    case Slot::hand:
        // QRect::right() is left + width - 1. At width 200 that is 193, less 13 gives 180, the
        // same x that placeChildren() gives the hand's mark.
        Shell::IconSetImage { QStringLiteral("hand"), 11, QStringLiteral("hand.raised.fill") }.draw(
            painter, QRectF(slotRect.right() - 13, slotRect.top(), 14, slotRect.height()), QColor(255, 149, 0));
        break;
    // The spinner is a child widget that paints itself; refresh() shows or hides it.
    case Slot::spinner:
    case Slot::empty:
        break;
    }
}

QString KavrelloWorkspaceRow::helpText(const QPoint& at) const
{
    // Without this test the button areas would offer help while a digit or hand is drawn there.
    if (slot() != Slot::buttons)
        return QString();
    if (renameButtonRect().contains(at))
        return QStringLiteral("Rename workspace");
    if (closeButtonRect().contains(at))
        return isCloseArmed() ? QStringLiteral("Confirm close workspace") : QStringLiteral("Close workspace");
    return QString();
}

bool KavrelloWorkspaceRow::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (const QString text = helpText(help->pos()); !text.isEmpty())
            QToolTip::showText(help->globalPos(), text, this);
        else
            QToolTip::hideText();
        // Reporting the event as handled keeps a parent from answering it with a tooltip of its
        // own. The hideText() above removes a tip left over from one of the buttons.
        return true;
    }
    return QWidget::event(event);
}

void KavrelloWorkspaceRow::mousePressEvent(QMouseEvent* event)
{
    // An ignored press would travel on to the parent group, whose event filter in the panel would
    // see it a second time.
    event->accept();
}

void KavrelloWorkspaceRow::mouseReleaseEvent(QMouseEvent* event)
{
    // The second click of a double click did its part when it was pressed: activating the
    // workspace again would hand the keyboard to its pane and end the rename it began.
    if (std::exchange(releaseEndsDoubleClick_, false))
        return;
    // Letting go outside the row cancels the click.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    const QPoint at = event->position().toPoint();
    // Each button accepts clicks one pixel beyond its edge. At width 200 they cover x 159 to 176
    // and 177 to 194, so they meet in the gap without overlapping.
    if (slot() == Slot::buttons && renameButtonRect().adjusted(-1, -1, 1, 1).contains(at)) {
        actions_.beginRename();
        return;
    }
    if (slot() == Slot::buttons && closeButtonRect().adjusted(-1, -1, 1, 1).contains(at)) {
        actions_.requestClose(area_);
        return;
    }
    // Everything else on the row activates the workspace, including the slot while it shows a
    // digit, hand or spinner.
    actions_.activate();
}

void KavrelloWorkspaceRow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !titleRect().contains(event->position().toPoint()))
        return;
    // Qt sends press, release, double click, release. The first release has already activated the
    // workspace; the flag makes the last one do nothing. It is set only for a double click on the
    // title.
    releaseEndsDoubleClick_ = true;
    actions_.beginRename();
}

void KavrelloWorkspaceRow::enterEvent(QEnterEvent*)
{
    // The row stores no hover state. The panel records it and refreshes the row, which is when the
    // buttons appear.
    actions_.setHovered(true);
}

void KavrelloWorkspaceRow::leaveEvent(QEvent*)
{
    actions_.setHovered(false);
}

void KavrelloWorkspaceRow::sendTwo(KavrelloCommand second)
{
    // The workspace first, so the terminal or split lands in it.
    actions_.send(KavrelloCommand::FocusWorkspaceArea { areaID_ });
    actions_.send(std::move(second));
}

// The menu belongs to the row and deletes itself on closing. The caller has only to show it.
QMenu* KavrelloWorkspaceRow::buildContextMenu()
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt menus set the text after a tab apart in the shortcut column, so the chord is displayed
    // without becoming a working shortcut.
    const auto item = [&](const QString& title, const char* symbol, const QString& chord, std::function<void()> action) {
        QAction* added = menu->addAction(title);
        if (const auto picture = Shell::IconSetImage { QString(), 14, QString::fromLatin1(symbol) }.image())
            added->setIcon(QIcon(Shell::templatePixmap(*picture, QSizeF(14, 14), devicePixelRatioF(), palette().color(QPalette::WindowText))));
        // Shown, never bound: the window's own bindings carry out the chord.
        if (!chord.isEmpty())
            added->setText(title + u'\t' + chord);
        connect(added, &QAction::triggered, this, std::move(action));
        return added;
    };
    item(QStringLiteral("New Terminal"), "plus", LeftPanelChords::menuItem(u"New Terminal"), [this] { sendTwo(KavrelloCommand::OpenTerminal {}); });
    // The axis is not the direction in which the new pane appears: Split Right sends vertical and
    // Split Down sends horizontal.
    item(QStringLiteral("Split Right"), "rectangle.split.2x1", LeftPanelChords::menuItem(u"Split Right"),
        [this] { sendTwo(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical }); });
    item(QStringLiteral("Split Down"), "rectangle.split.1x2", LeftPanelChords::menuItem(u"Split Down"),
        [this] { sendTwo(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::horizontal }); });
    menu->addSeparator();
    item(QStringLiteral("Rename"), "pencil", QString(), [this] { actions_.beginRename(); });
    item(QStringLiteral("Close Workspace"), "xmark", QString(), [this] { actions_.requestClose(area_); });
    return menu;
}

void KavrelloWorkspaceRow::contextMenuEvent(QContextMenuEvent* event)
{
    // popup() returns at once, so nothing here may rely on the user's choice having been made.
    buildContextMenu()->popup(event->globalPos());
}

} // namespace Kavrello
