/*
 * Draws the keyboard shortcuts card and the dimming layer that holds it. The card lays the
 * catalog's sections out in a two-column grid inside a scroll area and fixes its own size from the
 * result. The layer covers its parent, keeps the card centred and closes on a click outside it.
 * Both report closing through the same callback and leave the actual removal to its owner.
 */
#include "Kavrello/KavrelloShortcutsCheatSheet.h"

#include "Kavrello/Colors/KavrelloColors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace Kavrello {

namespace {

// Keys on a faint rounded chip; painted, not styled, so a card of fifty chips appears within a
// frame.
class KeyChip : public QLabel {
public:
    KeyChip(const QString& keys, QWidget* parent)
        : QLabel(keys, parent)
    {
        QFont font = this->font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        setFont(font);
        // The chip is painted over the whole rectangle while the text stays inside these margins,
        // so they form the padding around the keys.
        setContentsMargins(6, 3, 6, 3);
        QPalette muted = palette();
        // QLabel draws its text in the WindowText colour, so replacing that role mutes the keys.
        muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
        setPalette(muted);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner scope ends this painter before QLabel opens its own, as a widget can have
            // only one active painter at a time. The fill also has to come first to lie under the
            // text.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 20));
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        QLabel::paintEvent(event);
    }
};

QLabel* keyChip(const QString& keys, QWidget* parent)
{
    return new KeyChip(keys, parent);
}

// Builds one section: a muted heading, then a line per shortcut with its label on the left and its
// key chips on the right. The widgets belong to the cell, and the cell to the given parent.
QWidget* sectionCell(const KavrelloShortcutCatalog::Section& section, QWidget* parent)
{
    auto* cell = new QWidget(parent);
    cell->setObjectName(QStringLiteral("kavrello.cheatSheet.section.") + section.title);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* title = new QLabel(section.title.toUpper(), cell);
    QFont titleFont = title->font();
    titleFont.setPixelSize(10);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    title->setContentsMargins(0, 0, 0, 2);
    QPalette muted = title->palette();
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    title->setPalette(muted);
    // One row with terminal keys is enough to add the hint to the heading. The card's constructor
    // uses the same test to give a section the full width, so the two should change together.
    if (std::any_of(section.rows.cbegin(), section.rows.cend(), [](const auto& row) { return !row.terminalKeys.isEmpty(); })) {
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(title);
        titleRow->addStretch();
        auto* where = new QLabel(QStringLiteral("second keys: in a terminal"), cell);
        where->setFont(titleFont);
        where->setPalette(muted);
        titleRow->addWidget(where);
        layout->addLayout(titleRow);
    } else {
        layout->addWidget(title);
    }
    for (const KavrelloShortcutCatalog::Row& row : section.rows) {
        auto* line = new QWidget(cell);
        line->setObjectName(QStringLiteral("kavrello.cheatSheet.row.") + row.id());
        // Gives a screen reader the row as one phrase, such as "Copy, Ctrl+C, in a terminal
        // Ctrl+Shift+C"; the last part is left out when there are no terminal keys.
        line->setAccessibleName(row.label + QStringLiteral(", ") + row.keys
            + (row.terminalKeys.isEmpty() ? QString() : QStringLiteral(", in a terminal ") + row.terminalKeys));
        auto* rowLayout = new QHBoxLayout(line);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto* label = new QLabel(row.label, line);
        QFont labelFont = label->font();
        labelFont.setPixelSize(12);
        label->setFont(labelFont);
        rowLayout->addWidget(label);
        rowLayout->addStretch();
        // The stretch can shrink to nothing, so this keeps a gap between a long label and the
        // keys.
        rowLayout->addSpacing(8);
        rowLayout->addWidget(keyChip(row.keys, line));
        if (!row.terminalKeys.isEmpty()) {
            QLabel* terminal = keyChip(row.terminalKeys, line);
            terminal->setToolTip(QStringLiteral("While a terminal has the keyboard"));
            rowLayout->addWidget(terminal);
        }
        layout->addWidget(line);
    }
    return cell;
}

} // namespace

KavrelloShortcutsCheatSheet::KavrelloShortcutsCheatSheet(std::function<void()> onClose,
    const QList<KavrelloShortcutCatalog::Section>& sections, QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("kavrello.cheatSheet"));
    setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
    // The area outside the rounded corners is not painted, so what lies behind the card shows
    // there.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 16, 12);
    auto* title = new QLabel(QStringLiteral("Keyboard Shortcuts"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(15);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch();
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("kavrello.cheatSheet.close"));
    close_->setAccessibleName(QStringLiteral("Close"));
    close_->setToolTip(QStringLiteral("Close"));
    close_->setFlat(true);
    close_->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close_->setIconSize(QSize(16, 16));
    // Clicking the button leaves the keyboard focus where it was.
    close_->setFocusPolicy(Qt::NoFocus);
    connect(close_, &QPushButton::clicked, this, [this] {
        if (onClose_)
            onClose_();
    });
    header->addWidget(close_);
    layout->addLayout(header);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(127, 127, 127, 102); border: none;"));
    layout->addWidget(divider);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* grid = new QWidget(scroll);
    grid->setAutoFillBackground(false);
    auto* gridLayout = new QGridLayout(grid);
    gridLayout->setContentsMargins(16, 16, 16, 16);
    gridLayout->setHorizontalSpacing(24);
    gridLayout->setVerticalSpacing(18);
    // Sections fill the two columns left to right; one whose rows show a terminal's keys beside
    // their own needs the card's whole width.
    int cell = 0;
    for (const KavrelloShortcutCatalog::Section& section : sections) {
        const bool wide = std::any_of(section.rows.cbegin(), section.rows.cend(), [](const auto& row) { return !row.terminalKeys.isEmpty(); });
        if (wide) {
            // The counter numbers half-row slots: row is cell / 2, column is cell % 2. A wide
            // section must start a row, so an odd counter skips a slot. Narrow, wide, narrow go to
            // row 0 column 0, then all of row 1 (1 is raised to 2, then to 4), then row 2 column
            // 0.
            cell += cell % 2;
            gridLayout->addWidget(sectionCell(section, grid), cell / 2, 0, 1, 2, Qt::AlignTop);
            cell += 2;
        } else {
            gridLayout->addWidget(sectionCell(section, grid), cell / 2, cell % 2, Qt::AlignTop);
            ++cell;
        }
    }
    gridLayout->setColumnStretch(0, 1);
    gridLayout->setColumnStretch(1, 1);
    // Gives spare height to the empty row after the last section, so the sections stay together at
    // the top. With the counter at 5 that is row 3, and at 4 it is row 2.
    gridLayout->setRowStretch((cell + 1) / 2, 1);
    scroll->setWidget(grid);
    layout->addWidget(scroll);

    // Read after the sections are added, since the grid's hint grows with them; the 1 is the
    // divider. A short list gives a short card, and a longer one stops at the maximum height and
    // scrolls.
    const int content = header->sizeHint().height() + 1 + grid->sizeHint().height();
    setFixedSize(cardWidth, std::min(cardMaximumHeight, content));
}

void KavrelloShortcutsCheatSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset centres the 1 pixel border on whole pixels inside the widget; on the
    // bare edge, half of it would be cut off.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.12);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
}

KavrelloCheatSheetLayer::KavrelloCheatSheetLayer(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("kavrello.cheatSheet.layer"));
    // Passes the member, because the parameter has already been moved from. The card must exist
    // before a resize event arrives, as resizeEvent moves it.
    card_ = new KavrelloShortcutsCheatSheet(onClose_, KavrelloShortcutCatalog::sections(), this);
    // The parent must not be null. This takes its size once; later sizes have to be set from
    // outside.
    setGeometry(parent->rect());
}

void KavrelloCheatSheetLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 71));
}

void KavrelloCheatSheetLayer::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from going on to the widgets beneath the layer.
    event->accept();
    // A press that the card does not accept arrives here too, so the position is checked before
    // closing. The callback comes last, and nothing touches the layer after it.
    if (!card_->geometry().contains(event->position().toPoint()) && onClose_)
        onClose_();
}

void KavrelloCheatSheetLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A 400 high card in a 600 high layer sits at 100. In a layer lower than the card the top
    // stays at 0, which keeps the header and its close button in view.
    card_->move((width() - card_->width()) / 2, std::max(0, (height() - card_->height()) / 2));
}

} // namespace Kavrello
