/*
 * Builds and paints the palette's panel and keeps it in step with the store. Control runs in a
 * loop: typing, keys, tab clicks and row clicks call the store, its stateChanged signal calls
 * refresh, and refresh writes the state into the child widgets. The input handlers do not update
 * the shown content themselves, so a change appears only once the store holds it. The constructor
 * must create the children and the status elements before its closing refresh, which uses them.
 * Focus takes a separate path, from the store's request through claimFieldFocus to the search
 * field.
 */
#include "CommandPalette/Views/CommandPaletteView.h"

#include "CommandPalette/Views/CommandPaletteColors.h"
#include "CommandPalette/Views/CommandPaletteIcons.h"
#include "CommandPalette/Views/CommandPaletteResultsList.h"
#include "CommandPalette/Views/CommandPaletteRow.h"
#include "CommandPalette/Views/CommandPaletteSearchField.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellMaterial.h"
#include "Shell/ShellStatusElement.h"
#include "Shell/ShellTheme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace CommandPalette {

using CommandPaletteDomain::CommandPaletteModes::visibleModes;
using Variant = CommandPaletteStore::ActivationVariant;

// The searching indicator: a turning arc while searching, nothing (but its room) otherwise. Its
// timer runs only while it turns.
class CommandPaletteSpinner : public QWidget {
public:
    explicit CommandPaletteSpinner(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("commandPalette.searchingIndicator"));
        setFixedSize(16, 16);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Each tick turns the arc by 30 degrees, so twelve ticks of 50 ms make a full turn in
            // about 0.6 seconds; the modulo takes 330 back to 0.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }
    void setSpinning(bool spinning)
    {
        // The value is kept even while the widget is hidden. The timer starts only on a visible
        // widget, and showEvent calls this again with the kept value to start it then.
        spinning_ = spinning;
        setAccessibleDescription(spinning ? QStringLiteral("searching") : QString());
        if (spinning && isVisible())
            timer_.start();
        else
            timer_.stop();
        update();
    }
    bool isSpinning() const { return spinning_; }

protected:
    void showEvent(QShowEvent*) override { setSpinning(spinning_); }
    // Stops the timer but leaves spinning_ as it is, so a search still running turns the arc again
    // at the next show.
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        if (!spinning_)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Shell::ShellTheme::secondaryText().resolved(this), 2, Qt::SolidLine, Qt::RoundCap));
        // Qt takes arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so
        // the negated start turns the arc clockwise: an angle_ of 30 gives a start of -480. The
        // span is 270 degrees, and the inset of 2 leaves room for the pen's width.
        painter.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
    bool spinning_ = false;
};

// The key hints and the status text.
class CommandPaletteFooter : public QWidget {
public:
    explicit CommandPaletteFooter(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("commandPalette.footer"));
        setFixedHeight(CommandPaletteView::footerHeight);
    }
    void setContent(QList<std::pair<QString, QString>> hints, QString status)
    {
        // refresh calls this at every state change; equal content returns here without a repaint.
        if (hints == hints_ && status == status_)
            return;
        hints_ = std::move(hints);
        status_ = std::move(status);
        setAccessibleDescription(status_);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        const QRectF bounds(rect());
        const double r = CommandPaletteView::cornerRadius;
        // Square above, rounded below, like the panel's bottom edge.
        shape.moveTo(bounds.topLeft());
        shape.lineTo(bounds.topRight());
        shape.lineTo(bounds.right(), bounds.bottom() - r);
        // The square corner serves as the curve's control point, which rounds it off over r points
        // on both sides.
        shape.quadTo(bounds.bottomRight(), QPointF(bounds.right() - r, bounds.bottom()));
        shape.lineTo(bounds.left() + r, bounds.bottom());
        shape.quadTo(bounds.bottomLeft(), QPointF(bounds.left(), bounds.bottom() - r));
        shape.closeSubpath();
        // An alpha of 20 out of 255 only darkens the panel's fill, which the parent has painted
        // beneath.
        painter.fillPath(shape, QColor(0, 0, 0, 20));
        QFont keycap = font();
        keycap.setPixelSize(9);
        keycap.setWeight(QFont::DemiBold);
        QFont label = font();
        label.setPixelSize(10);
        label.setWeight(QFont::Medium);
        const QColor secondary = Shell::ShellTheme::secondaryText().resolved(this);
        int x = 10;
        // x is the next free position, moving left to right. With a keycap text 12 wide, the first
        // chip covers 10 to 30, its label starts at 38, and the next chip starts 8 after that
        // label ends.
        for (const auto& [cap, text] : hints_) {
            painter.setFont(keycap);
            const QFontMetrics capMetrics(keycap);
            const QRectF capRect(x, (height() - capMetrics.height() - 4) / 2.0, capMetrics.horizontalAdvance(cap) + 8, capMetrics.height() + 4);
            QPainterPath chip;
            chip.addRoundedRect(capRect, 4, 4);
            painter.fillPath(chip, CommandPaletteColors::chipFill());
            painter.setPen(secondary);
            painter.drawText(capRect, Qt::AlignCenter, cap);
            x = int(capRect.right()) + 8;
            painter.setFont(label);
            const int textWidth = QFontMetrics(label).horizontalAdvance(text);
            painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            x += textWidth + 8;
        }
        painter.setFont(label);
        QColor tertiary = secondary;
        // Scales the colour's own alpha instead of replacing it: a secondary colour at 0.5 gives
        // 0.35.
        tertiary.setAlphaF(tertiary.alphaF() * 0.7f);
        painter.setPen(tertiary);
        // The status gets the room the hints leave: with x at 400 in a footer 620 wide, it covers
        // 400 to 610. If the hints fill the row, the width is held at 0 instead of going negative.
        // A text that does not fit loses its beginning and keeps its end.
        const QRect statusRect(x, 0, std::max(0, width() - 10 - x), height());
        painter.drawText(statusRect, Qt::AlignVCenter | Qt::AlignRight, QFontMetrics(label).elidedText(status_, Qt::ElideLeft, statusRect.width()));
    }

private:
    QList<std::pair<QString, QString>> hints_;
    QString status_;
};

namespace {

// Each word's first letter upper case, the rest lower case.
QString capitalized(const QString& text)
{
    // Lowering everything first turns "open IN split" into "Open In Split". Only white space
    // starts a new word, so "split-view" becomes "Split-view".
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            start = true;
        } else if (start) {
            c = c.toUpper();
            start = false;
        }
    }
    return out;
}

} // namespace

CommandPaletteModeTab::CommandPaletteModeTab(CommandPaletteMode mode, QWidget* parent)
    : QWidget(parent)
    , mode_(mode)
{
    setObjectName(QStringLiteral("commandPalette.tab.") + rawValue(mode));
    setAccessibleName(title(mode));
    setCursor(Qt::PointingHandCursor);
    QFont font = this->font();
    font.setPixelSize(11);
    font.setWeight(QFont::DemiBold);
    setFont(font);
    // Must follow setFont, because sizeHint measures with the widget's current font. The size is
    // fixed here once, so a later font change would need it set again.
    setFixedSize(sizeHint());
}

void CommandPaletteModeTab::setSelected(bool selected)
{
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

QSize CommandPaletteModeTab::sizeHint() const
{
    // Leaves 10 points on each side of the title and 4 above and below it: a title 40 wide and 14
    // high gives a tab of 60 by 22.
    const QFontMetrics metrics(font());
    return { metrics.horizontalAdvance(title(mode_)) + 20, metrics.height() + 8 };
}

void CommandPaletteModeTab::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = CommandPaletteColors::accent(this);
    if (selected_) {
        QColor fill = accent;
        fill.setAlphaF(0.14f);
        QPainterPath capsule;
        // A radius of half the height turns both ends into half circles.
        capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        painter.fillPath(capsule, fill);
    }
    painter.setPen(selected_ ? accent : Shell::ShellTheme::secondaryText().resolved(this));
    painter.drawText(rect(), Qt::AlignCenter, title(mode_));
}

void CommandPaletteModeTab::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        // Only reports the choice. The highlight moves when refresh compares the tab with the
        // store's mode, so the tabs cannot show a mode the store does not hold.
        Q_EMIT clicked(mode_);
        return;
    }
    QWidget::mousePressEvent(event);
}

CommandPaletteView::CommandPaletteView(CommandPaletteStore& store, QWidget* parent)
    : QWidget(parent)
    , store_(store)
{
    setObjectName(QStringLiteral("commandPalette.panel"));
    setFixedWidth(panelWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 0, 14, 0);
    headerRow->setSpacing(10);
    modeIcon_ = new QLabel(header);
    modeIcon_->setFixedSize(18, 18);
    modeIcon_->setObjectName(QStringLiteral("commandPalette.modeIcon"));
    field_ = new CommandPaletteSearchField(header);
    spinner_ = new CommandPaletteSpinner(header);
    badge_ = new CommandPaletteChip(QString(), header);
    badge_->setObjectName(QStringLiteral("commandPalette.modeBadge"));
    QFont badgeFont = badge_->font();
    badgeFont.setPixelSize(10);
    badge_->setFont(badgeFont);
    headerRow->addWidget(modeIcon_);
    // The stretch of 1 gives the field all the spare width. The spinner keeps its fixed room even
    // when idle, so the field does not change width as searches start and end.
    headerRow->addWidget(field_, 1);
    headerRow->addWidget(spinner_);
    headerRow->addWidget(badge_);
    stack->addWidget(header);

    auto* tabRow = new QHBoxLayout();
    tabRow->setContentsMargins(12, 8, 12, 8);
    tabRow->setSpacing(6);
    // The tabs stand in the order of visibleModes, which is also the order cycledMode steps
    // through.
    for (CommandPaletteMode mode : visibleModes) {
        auto* tab = new CommandPaletteModeTab(mode, this);
        connect(tab, &CommandPaletteModeTab::clicked, this, [this](CommandPaletteMode chosen) { store_.setMode(chosen); });
        tabRow->addWidget(tab);
        tabs_.append(tab);
    }
    tabRow->addStretch(1);
    stack->addLayout(tabRow);

    // Only keeps one point of height free. The line itself is drawn by paintEvent at a place
    // worked out from the results list, so this widget must stay directly above the list.
    auto* divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setObjectName(QStringLiteral("commandPalette.divider"));
    stack->addWidget(divider);
    results_ = new CommandPaletteResultsList(this);
    stack->addWidget(results_);
    footer_ = new CommandPaletteFooter(this);
    stack->addWidget(footer_);

    // Invisible values for automation, at the top-left corner.
    for (const char* identifier : { "commandPalette.resultsCount", "commandPalette.selectedTitle", "commandPalette.query" }) {
        // refresh writes to these elements by position, so the names must stay in the order count,
        // title, query.
        auto* element = new Shell::ShellStatusElement(QString::fromLatin1(identifier), QString(), true, this);
        element->move(0, 0);
        probe_.append(element);
    }

    // The field also reports its text on Return, when it may be unchanged; the comparison keeps
    // such a report from reaching the store as a new query.
    field_->onTextEdited = [this](const QString& text) {
        if (text != store_.state().query.text)
            store_.updateQueryText(text);
    };
    field_->onSubmit = [this] { activatePrimary(); };
    field_->onCancel = [this] { store_.dismiss(true); };
    field_->onMoveSelection = [this](int delta) { store_.moveSelection(delta); };
    // A row clicked is selected where it stands now and run; one no longer listed runs nothing.
    connect(results_, &CommandPaletteResultsList::rowClicked, this, [this](const CommandPaletteItemID& id, qint64 index) {
        if (store_.selectItem(id, index))
            activatePrimary();
    });
    connect(&store_, &CommandPaletteStore::stateChanged, this, &CommandPaletteView::refresh);
    connect(&store_, &CommandPaletteStore::shouldClaimFieldFocusChanged, this, &CommandPaletteView::claimFieldFocus);
    // Fills the panel from what the store holds now; otherwise it would stay blank until the next
    // stateChanged.
    refresh();
}

CommandPaletteMode CommandPaletteView::cycledMode(CommandPaletteMode mode, bool reverse)
{
    const auto found = std::find(visibleModes.begin(), visibleModes.end(), mode);
    if (found == visibleModes.end())
        return visibleModes.front();
    const qsizetype count = qsizetype(visibleModes.size());
    const qsizetype position = found - visibleModes.begin();
    // Going back adds count - 1 instead of subtracting 1, so the sum is never negative before the
    // modulo. With four modes, back from position 0 gives 3 % 4 = 3, and forward from position 3
    // gives 4 % 4 = 0.
    return visibleModes[size_t((position + (reverse ? count - 1 : 1)) % count)];
}

QString CommandPaletteView::headerSymbol(CommandPaletteMode mode)
{
    switch (mode) {
    case CommandPaletteMode::all:
        return QStringLiteral("sparkles");
    case CommandPaletteMode::agents:
        return QStringLiteral("magnifyingglass");
    case CommandPaletteMode::history:
        return QStringLiteral("clock.arrow.circlepath");
    case CommandPaletteMode::files:
        return QStringLiteral("doc.text.magnifyingglass");
    case CommandPaletteMode::symbols:
        return QStringLiteral("number");
    case CommandPaletteMode::commands:
        return QStringLiteral("command");
    }
    // Reached only by a value that no case names. The switch has no default, so a compiler can
    // warn about a mode added without a symbol.
    return {};
}

QString CommandPaletteView::statusText() const
{
    const CommandPaletteState& state = store_.state();
    // A status set in the store wins even during a search. Once there are entries, the count shows
    // although the search may still be running; no entries and no search gives "0 results".
    if (state.status)
        return *state.status;
    if (state.isSearching && state.items.isEmpty())
        return tr("Searching…");
    const qsizetype count = state.items.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" result") : QStringLiteral(" results"));
}

QList<std::pair<QString, QString>> CommandPaletteView::keyHints() const
{
    QList<std::pair<QString, QString>> hints { { QStringLiteral("↑↓"), tr("Navigate") }, { QStringLiteral("↵"), tr("Open") } };
    // The middle hints depend on the labels of the selected entry. One with both labels gives
    // Navigate, Open, the Shift hint, the Alt hint and Close; with no selection only the three
    // fixed hints remain. refresh builds the list anew each time, so it follows the selection.
    if (const std::optional<CommandPaletteItem> selected = store_.state().selectedItem()) {
        if (selected->tertiaryLabel)
            hints.append({ QStringLiteral("Shift+↵"), capitalized(*selected->tertiaryLabel) });
        if (selected->secondaryLabel)
            hints.append({ QStringLiteral("Alt+↵"), capitalized(*selected->secondaryLabel) });
    }
    hints.append({ QStringLiteral("Esc"), tr("Close") });
    return hints;
}

Shell::ShellStatusElement* CommandPaletteView::probe(const QString& identifier) const
{
    // Matches the whole identifier; one that no element carries gives null, which the caller has
    // to check.
    for (Shell::ShellStatusElement* element : probe_) {
        if (element->identifier() == identifier)
            return element;
    }
    return nullptr;
}

void CommandPaletteView::refresh()
{
    const CommandPaletteState& state = store_.state();
    const CommandPaletteMode mode = state.query.mode;
    // The icon, badge, placeholder and tab highlight depend on the mode alone, so they are redone
    // only when it changes. shownMode_ starts empty and differs from every mode, which makes the
    // first call fill them in.
    if (shownMode_ != mode) {
        shownMode_ = mode;
        const double ratio = devicePixelRatioF();
        // The pixmap is sized in device pixels, so the icon stays sharp: at a ratio of 2 it is 36
        // by 36. Setting the same ratio on it lets the drawing below keep to coordinates of 18 by
        // 18.
        QPixmap icon(QSize(18, 18) * ratio);
        icon.setDevicePixelRatio(ratio);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        Shell::drawTemplateImage(painter, QRectF(1.5, 1.5, 15, 15), CommandPaletteIcons::systemSymbol(headerSymbol(mode)).image,
            Shell::ShellTheme::secondaryText().resolved(this));
        // Painting ends before the label is given the pixmap, so no painter is still active on it
        // when it is shared.
        painter.end();
        modeIcon_->setPixmap(icon);
        modeIcon_->setAccessibleName(headerSymbol(mode));
        badge_->setText(title(mode));
        // Asked for after setText, so that the size can follow the new title; the badge keeps this
        // fixed size until the mode changes again.
        badge_->setFixedSize(badge_->sizeHint() + QSize(4, 2));
        // The new mode's placeholder shows at once, not only in the accessible name.
        field_->setPlaceholder(placeholder(mode));
        for (CommandPaletteModeTab* tab : tabs_)
            tab->setSelected(tab->mode() == mode);
    }
    field_->setBoundText(state.query.text);
    spinner_->setSpinning(state.isSearching);
    results_->setState(state);
    footer_->setContent(keyHints(), statusText());
    const std::optional<CommandPaletteItem> selected = state.selectedItem();
    probe_[0]->setText(QString::number(state.items.size()));
    // With no selection the element reads "none" rather than being empty, so automation can tell
    // that state from a missing value.
    probe_[1]->setText(selected ? selected->title : QStringLiteral("none"));
    probe_[2]->setText(state.query.text);
}

// The shared way to the primary action for the field's Return, a row click and the panel's own
// Return.
void CommandPaletteView::activatePrimary() { store_.activate(Variant::primary); }

void CommandPaletteView::claimFieldFocus(bool claim)
{
    // A request being lowered needs no work, and the timer below lowers it itself, so this check
    // also ends that round trip. A palette that is not presented takes no focus.
    if (!claim || !store_.state().isPresented)
        return;
    field_->claimFocus();
    // Lowered after this turn, so the next request is a change again.
    QTimer::singleShot(0, this, [this] { store_.setShouldClaimFieldFocus(false); });
}

// Receives the keys the search field ignores, which Qt passes up through the header, and those
// pressed while the panel itself has the focus. Cases that break are accepted at the end; those
// that return have left the key to QWidget's own handling.
void CommandPaletteView::keyPressEvent(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    switch (event->key()) {
    case Qt::Key_Up:
        store_.moveSelection(-1);
        break;
    case Qt::Key_Down:
        store_.moveSelection(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held Return runs its action once here: the repeats are accepted but do nothing.
        if (event->isAutoRepeat())
            break;
        // Alt first: Alt+Shift+Return is the secondary action.
        if (modifiers & Qt::AltModifier)
            store_.activate(Variant::secondary);
        else if (modifiers & Qt::ShiftModifier)
            store_.activate(Variant::tertiary);
        else
            activatePrimary();
        break;
    case Qt::Key_Escape:
        store_.dismiss(true);
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Only Ctrl with Tab cycles the modes; without Ctrl the key keeps its usual Qt handling.
        if (!(modifiers & Qt::ControlModifier)) {
            QWidget::keyPressEvent(event);
            return;
        }
        // Qt usually reports Shift+Tab as Key_Backtab, but a Key_Tab with Shift held also counts
        // as going backward.
        store_.setMode(cycledMode(store_.state().query.mode, event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier)));
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CommandPaletteView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-point inset centres the one-point border on the outermost row of points, so the
    // widget's edge does not cut off half of it.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, cornerRadius, cornerRadius);
    painter.fillPath(shape, Shell::ShellMaterial::standard().solidColor(Shell::ShellEnvironment::colorScheme(this)));
    // The divider under the tabs.
    QColor divider = Shell::ShellTheme::primaryText().resolved(this);
    divider.setAlphaF(0.16f);
    // The divider's row lies right above the list, since the layout has no spacing: a list at y 85
    // gets its line at 84.
    const int dividerY = results_->y() - 1;
    painter.fillRect(QRectF(0, dividerY, width(), 1), divider);
    // Drawn last, so the outline lies over both the fill and the ends of the divider.
    painter.setPen(QPen(CommandPaletteColors::border(), 1));
    painter.drawPath(shape);
}

} // namespace CommandPalette
