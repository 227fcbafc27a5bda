/*
 * Draws a narrow column of workspace tiles under a window-drag strip and a New Tab button, and
 * turns clicks into commands for the send callback. New inputs or a change of the held digit
 * modifiers run rebuild, which matches tiles to workspaces by id, refreshes each one and lays the
 * column out again. Tiles keep only their own index, glyph and active flag; they read the inputs,
 * the held state and the hovered id from the rail. Hover changes skip the rebuild and repaint just
 * the tiles concerned.
 */
#include "Kavrello/Sidebar/KavrelloWorkspaceRail.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Shell/WindowDragSurface.h"
#include "Shell/IconSetImage.h"
#include "Kavrello/Sidebar/AccessibleMark.h"
#include "Kavrello/SidebarModel/WorkspaceTitleSlug.h"
#include "Kavrello/Sidebar/CommandKeyTracker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace Kavrello {

namespace {

constexpr int railButtonSide = 36;
constexpr int railSpacing = 8;
constexpr int newTabTop = 6;
constexpr int newTabHeight = 32;

QColor railOrange()
{
    return QColor(255, 149, 0);
}

// "New Tab": a plus in a 36 × 32 frame that takes clicks everywhere.
class RailNewTabButton : public QWidget {
public:
    explicit RailNewTabButton(std::function<void()> action)
        : action_(std::move(action))
    {
        setObjectName(QStringLiteral("leftPanel.workspaceRail.newTab"));
        setAccessibleName(QStringLiteral("New Tab"));
        setToolTip(QStringLiteral("New Tab"));
        setFixedSize(railButtonSide, newTabHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        Shell::IconSetImage { QString(), 13, QStringLiteral("plus") }.draw(painter, rect(), KavrelloColors::secondaryText().resolved(this));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must land inside the frame, so dragging off the button before letting go
        // cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            action_();
    }

private:
    std::function<void()> action_;
};

} // namespace

// The order of the tests is the priority. With the modifiers held, index 2 shows its digit even if
// an agent waits for input, while index 9 has no digit and still shows its bell. When idle, index
// 8 shows the number 9 and index 9 shows the terminal glyph.
KavrelloWorkspaceRail::Glyph KavrelloWorkspaceRail::glyph(bool commandHeld, qsizetype index, bool awaitingInput, bool aiActive)
{
    if (commandHeld && index < 9)
        return Glyph::digit;
    if (awaitingInput)
        return Glyph::bell;
    if (aiActive)
        return Glyph::spinner;
    // Tiles that all showed one terminal glyph could not be told apart: the first nine show their
    // number, the one their jump chord takes.
    return index < 9 ? Glyph::number : Glyph::terminal;
}

KavrelloWorkspaceRail::KavrelloWorkspaceRail(std::function<void(KavrelloCommand)> send, Qt::KeyboardModifiers digitModifiers, QWidget* parent)
    : QWidget(parent)
    , send_(std::move(send))
{
    setObjectName(QStringLiteral("leftPanel.workspaceRail"));
    setAccessibleName(objectName());
    dragStrip_ = new Shell::WindowDragSurface(this);
    dragStrip_->setDoubleClickZooms(true);
    // The callback runs on a click, long after send_ was set, and the button is a child of the
    // rail, so the captured pointer stays valid for it.
    newTab_ = new RailNewTabButton([this] { send_(KavrelloCommand::CreateWorkspaceArea {}); });
    newTab_->setParent(this);
    // There are no workspaces yet, so this places just the strip and the New Tab button.
    layoutButtons();
    auto* tracker = new WorkspaceSidebar::CommandKeyTracker(digitModifiers, this);
    connect(tracker, &WorkspaceSidebar::CommandKeyTracker::heldChanged, this, &KavrelloWorkspaceRail::setCommandHeld);
}

KavrelloWorkspaceRail::~KavrelloWorkspaceRail() = default;

void KavrelloWorkspaceRail::setInputs(Inputs inputs)
{
    // Equal inputs cost no rebuild, so a caller may pass its current state repeatedly.
    if (inputs == inputs_)
        return;
    inputs_ = std::move(inputs);
    rebuild();
}

// Tiles are reused by workspace id, so reordering or renaming workspaces keeps their widgets and a
// running spinner. The first loop creates and refreshes, the second removes tiles whose workspace
// is gone.
void KavrelloWorkspaceRail::rebuild()
{
    QSet<QUuid> present;
    for (qsizetype index = 0; index < inputs_.areas.size(); ++index) {
        const KavrelloWorkspaceArea& area = inputs_.areas[index];
        present.insert(area.id);
        // A reference to the map's slot: a missing id inserts a null pointer, and the assignment
        // below then fills the map directly.
        KavrelloWorkspaceRailButton*& button = buttons_[area.id];
        if (button == nullptr) {
            button = new KavrelloWorkspaceRailButton(*this, area.id);
            // The rail may already be on screen, and a child added then stays hidden until it is
            // shown.
            button->setVisible(true);
        }
        // Existing tiles are refreshed too, since removing one workspace shifts the index, and so
        // the number, of those after it.
        button->refresh(area, index);
    }
    for (auto it = buttons_.begin(); it != buttons_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        // A deleted tile cannot be relied on to report a leave, so its hover is cleared here.
        if (hoveredAreaID_ == it.key())
            hoveredAreaID_.reset();
        delete it.value();
        // erase returns the next entry, so this path must not advance the iterator again.
        it = buttons_.erase(it);
    }
    layoutButtons();
}

void KavrelloWorkspaceRail::layoutButtons()
{
    dragStrip_->setGeometry(0, 0, QWidget::width(), dragStripHeight);
    const int x = (QWidget::width() - railButtonSide) / 2;
    // Measured from the bottom of the drag strip, the New Tab button starts at 6, the first tile
    // at 6 + 32 + 8 = 46 and the second at 46 + 36 + 8 = 90. The order follows inputs_.areas, not
    // the map.
    int y = dragStripHeight + newTabTop;
    newTab_->move(x, y);
    y += newTabHeight + railSpacing;
    for (const KavrelloWorkspaceArea& area : std::as_const(inputs_.areas)) {
        if (KavrelloWorkspaceRailButton* button = buttons_.value(area.id)) {
            button->move(x, y);
            y += railButtonSide + railSpacing;
        }
    }
}

void KavrelloWorkspaceRail::setHovered(const std::optional<QUuid>& id)
{
    if (id == hoveredAreaID_)
        return;
    const std::optional<QUuid> previous = std::exchange(hoveredAreaID_, id);
    // Both the tile that lost the hover and the one that gained it need a repaint. Either id may
    // be empty or have no tile, hence the two checks.
    for (const auto& each : { previous, id }) {
        if (each && buttons_.value(*each))
            buttons_.value(*each)->update();
    }
}

void KavrelloWorkspaceRail::setCommandHeld(bool held)
{
    if (held == commandHeld_)
        return;
    commandHeld_ = held;
    // The set of tiles is unchanged, but each tile's glyph depends on the held state and is chosen
    // in refresh.
    rebuild();
}

void KavrelloWorkspaceRail::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutButtons();
}

void KavrelloWorkspaceRail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KavrelloColors::panelBackground().resolved(this));
    painter.fillRect(QRect(QWidget::width() - 1, 0, 1, height()), KavrelloColors::hairline(this));
}

KavrelloWorkspaceRailButton::KavrelloWorkspaceRailButton(KavrelloWorkspaceRail& rail, QUuid id)
    : QWidget(&rail)
    , rail_(rail)
    , id_(id)
{
    setFixedSize(railButtonSide, railButtonSide);
    spinner_ = new BrailleSpinner(this);
    spinner_->hide();
    bellMark_ = new AccessibleMark(this);
}

void KavrelloWorkspaceRailButton::refresh(const KavrelloWorkspaceArea& area, qsizetype index)
{
    const QString slug = WorkspaceSidebar::workspaceTitleSlug(area.title);
    setObjectName(QStringLiteral("leftPanel.workspaceRail.") + slug);
    setAccessibleName(objectName());
    setToolTip(area.title);
    index_ = index;
    active_ = rail_.inputs_.activeAreaID == id_;
    setAccessibleDescription(active_ ? QStringLiteral("selected") : QStringLiteral("notSelected"));
    // The glyph is stored here and merely drawn in paintEvent, so a change in any of these four
    // inputs needs another refresh, not just a repaint.
    glyph_ = KavrelloWorkspaceRail::glyph(
        rail_.commandHeld_, index, rail_.inputs_.awaitingInputAreaIDs.contains(id_), rail_.inputs_.aiActiveAreaIDs.contains(id_));
    const bool spins = glyph_ == KavrelloWorkspaceRail::Glyph::spinner;
    spinner_->setObjectName(QStringLiteral("leftPanel.workspaceRail.aiActive.") + slug);
    if (spins) {
        // The spinner is a child widget with its own colour, which has to be handed over; it is
        // then centred at its preferred size.
        spinner_->setColor(KavrelloColors::secondaryText().resolved(this));
        const QSize hint = spinner_->sizeHint();
        spinner_->setGeometry(QRect(QPoint((railButtonSide - hint.width()) / 2, (railButtonSide - hint.height()) / 2), hint));
    }
    spinner_->setVisible(spins);
    // The bell itself is painted by paintEvent; the mark gets the name and description that go
    // with it, and is switched by the same glyph so the two agree.
    bellMark_->place(QStringLiteral("leftPanel.workspaceRail.awaitingInput.") + slug, QStringLiteral("An agent needs your input"), rect(),
        glyph_ == KavrelloWorkspaceRail::Glyph::bell);
    update();
}

void KavrelloWorkspaceRailButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovered = rail_.hoveredAreaID_ == id_;
    // The half-pixel inset centres the 1-pixel outline on the outermost pixels; without it half
    // the line would fall outside the widget and be clipped.
    const QRectF tile = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = KavrelloColors::panelSelection().resolved(this);
    // Hover uses the selection colour at alpha 0.5, and an active tile keeps the full colour even
    // while hovered.
    if (!active_ && hovered)
        fill.setAlphaF(0.5);
    if (active_ || hovered)
        painter.setBrush(fill);
    else
        painter.setBrush(Qt::NoBrush);
    painter.setPen(active_ ? QPen(KavrelloColors::hairline(this), 1) : Qt::NoPen);
    painter.drawRoundedRect(tile, 8, 8);
    const QColor foreground = active_ ? KavrelloColors::primaryText().resolved(this) : KavrelloColors::secondaryText().resolved(this);
    switch (glyph_) {
    case KavrelloWorkspaceRail::Glyph::digit:
    case KavrelloWorkspaceRail::Glyph::number: {
        QFont font = this->font();
        font.setPixelSize(glyph_ == KavrelloWorkspaceRail::Glyph::digit ? 12 : 13);
        font.setWeight(glyph_ == KavrelloWorkspaceRail::Glyph::digit ? QFont::Bold : QFont::DemiBold);
        painter.setFont(font);
        painter.setPen(foreground);
        // Indexes start at 0 and the shown numbers at 1, so index 0 reads "1".
        painter.drawText(rect(), Qt::AlignCenter, QString::number(index_ + 1));
        break;
    }
    case KavrelloWorkspaceRail::Glyph::bell:
        Shell::IconSetImage { QString(), 13, QStringLiteral("bell.badge.fill") }.draw(painter, rect(), railOrange());
        break;
    // Nothing to paint: the child spinner widget draws itself over the tile.
    case KavrelloWorkspaceRail::Glyph::spinner:
        break;
    case KavrelloWorkspaceRail::Glyph::terminal:
        Shell::IconSetImage { QString(), 13, QStringLiteral("terminal.fill") }.draw(painter, rect(), foreground);
        break;
    }
}

void KavrelloWorkspaceRailButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        rail_.send_(KavrelloCommand::FocusWorkspaceArea { id_ });
}

void KavrelloWorkspaceRailButton::enterEvent(QEnterEvent*)
{
    rail_.setHovered(id_);
}

void KavrelloWorkspaceRailButton::leaveEvent(QEvent*)
{
    // A late leave must not take the hover from a button entered since.
    if (rail_.hoveredAreaID_ == id_)
        rail_.setHovered(std::nullopt);
}

} // namespace Kavrello
