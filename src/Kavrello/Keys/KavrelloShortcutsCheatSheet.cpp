/*
 * Shows the shortcut catalog as a card over a dimmed layer. The layer fetches the sections, builds
 * the card from them, and refits and centres it at each resize; the close button and a press
 * outside the card both call the same callback. The card lays its sections out in a two-column
 * grid inside a scroll area, then derives its own fixed size from what the grid needs. Rows paint
 * themselves with fonts and text widths kept in one shared RowText, so their size hints and their
 * painting have to use the same spacing.
 */
#include "Kavrello/Keys/KavrelloShortcutsCheatSheet.h"

#include "Kavrello/Colors/KavrelloColors.h"

#include <QApplication>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace Kavrello {

namespace {

// The rows' fonts and the widths of the texts they draw, measured once per process (and again
// should the application's font change): reopening the card lays nothing out anew.
struct RowText {
    QFont labelFont;
    QFont keysFont;
    int labelHeight = 0;
    int labelAscent = 0;
    int keysAscent = 0;
    int chipHeight = 0;
    QHash<QString, int> labelWidths;
    QHash<QString, int> keysWidths;

    // Returns the one instance, measured for the application's present font. A height of 0 marks
    // an instance not yet measured. On a font change the object is assigned in place: references
    // to it stay valid, and the cached widths of the old font go with it.
    static RowText& shared()
    {
        static RowText text;
        const QFont base = QApplication::font();
        if (text.labelHeight == 0 || text.base != base)
            text = RowText(base);
        return text;
    }
    int labelWidth(const QString& label) { return width(labelWidths, labelFont, label); }
    int keysWidth(const QString& keys) { return width(keysWidths, keysFont, keys); }
    // The text plus padding on both sides: keys 40 pixels wide give a chip of 52.
    int chipWidth(const QString& keys) { return keysWidth(keys) + 2 * chipPaddingX; }

    static constexpr int chipPaddingX = 6;
    static constexpr int chipPaddingY = 3;

private:
    RowText() = default;
    explicit RowText(const QFont& font)
        : labelFont(font)
        , keysFont(font)
        , base(font)
    {
        // Sizes are set in pixels, so only the family and style of the application's font carry
        // over.
        labelFont.setPixelSize(12);
        keysFont.setPixelSize(11);
        keysFont.setWeight(QFont::DemiBold);
        const QFontMetrics label(labelFont);
        const QFontMetrics keys(keysFont);
        labelHeight = label.height();
        labelAscent = label.ascent();
        keysAscent = keys.ascent();
        chipHeight = keys.height() + 2 * chipPaddingY;
    }
    // Looks a width up or measures and stores it. The text alone can be the key because each hash
    // serves a single font.
    static int width(QHash<QString, int>& widths, const QFont& font, const QString& text)
    {
        auto found = widths.constFind(text);
        if (found == widths.cend())
            found = widths.insert(text, QFontMetrics(font).horizontalAdvance(text));
        return *found;
    }

    // The application's font before the changes of size and weight, kept so that shared() compares
    // like with like.
    QFont base;
};

// After a terminal's keys that an editor takes too.
const QString editorMark = QStringLiteral(" *");

// One shortcut: its label on the left (one line), its keys on faint rounded chips on the right,
// and a terminal's own keys on a second chip where they differ, marked where an editor takes them
// too. Painted, not made of labels, so that a card of fifty rows appears within a frame.
class ShortcutRow : public QWidget {
public:
    ShortcutRow(const KavrelloShortcutCatalog::Row& row, QWidget* parent)
        : QWidget(parent)
        , label_(row.label)
        , keys_(row.keys)
        , terminalKeys_(row.editorTakesTerminalKeys ? row.terminalKeys + editorMark : row.terminalKeys)
    {
        // A label occurs once on the sheet, so the name tells the rows apart.
        setObjectName(QStringLiteral("kavrello.cheatSheet.row.") + row.id());
        const QString where = row.editorTakesTerminalKeys ? QStringLiteral("in a terminal and an editor") : QStringLiteral("in a terminal");
        // The row has no child labels for assistive tools to read, so the whole text is given
        // here. The unmarked `row.terminalKeys` is used, since `where` already says in words what
        // the asterisk means.
        setAccessibleName(row.label + QStringLiteral(", ") + row.keys
            + (row.terminalKeys.isEmpty() ? QString() : QStringLiteral(", ") + where + u' ' + row.terminalKeys));
        if (!terminalKeys_.isEmpty()) {
            setToolTip(row.editorTakesTerminalKeys ? QStringLiteral("The second keys: while a terminal or an editor has the keyboard")
                                                   : QStringLiteral("The second keys: while a terminal has the keyboard"));
        }
        RowText& text = RowText::shared();
        // The taller of label and chip decides, and paintEvent() centres both in that height.
        setFixedHeight(std::max(text.labelHeight, text.chipHeight));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    // The width at which nothing is cut. The two spacings match paintEvent(), which takes one off
    // after a chip and one before the label: with a label of 100 and one chip of 50 the hint is
    // 166, the chip leaves 166 - 58 = 108, and the label's room is exactly 100.
    QSize sizeHint() const override
    {
        RowText& text = RowText::shared();
        return { text.labelWidth(label_) + 2 * spacing + chipsWidth(text), std::max(text.labelHeight, text.chipHeight) };
    }
    // Leaves the label out, as it can be shortened with an ellipsis while the keys are not.
    QSize minimumSizeHint() const override { return { spacing + chipsWidth(RowText::shared()), sizeHint().height() }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        RowText& text = RowText::shared();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette& colors = palette();

        int right = width();
        const int chipTop = (height() - text.chipHeight) / 2;
        // Chips are placed from the right edge leftwards, so the terminal's keys, drawn first, end
        // up outermost with the usual keys to their left.
        for (const QString* keys : { &terminalKeys_, &keys_ }) {
            if (keys->isEmpty())
                continue;
            const int chipWidth = text.chipWidth(*keys);
            const QRectF chip(right - chipWidth, chipTop, chipWidth, text.chipHeight);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 20));
            painter.drawRoundedRect(chip, 5, 5);
            painter.setFont(text.keysFont);
            // The pen was switched off for the chip's outline and must be set again, or the text
            // would not show.
            painter.setPen(colors.color(QPalette::PlaceholderText));
            // Drawing at a point places the baseline there, hence the added ascent.
            painter.drawText(QPointF(chip.left() + RowText::chipPaddingX, chipTop + RowText::chipPaddingY + text.keysAscent), *keys);
            right -= chipWidth + spacing;
        }

        const int room = right - spacing;
        // The cached width is tried first, so the slower shortening runs only for a label that
        // does not fit.
        const QString label = text.labelWidth(label_) <= room ? label_ : QFontMetrics(text.labelFont).elidedText(label_, Qt::ElideRight, room);
        painter.setFont(text.labelFont);
        painter.setPen(colors.color(QPalette::WindowText));
        painter.drawText(QPointF(0, (height() - text.labelHeight) / 2 + text.labelAscent), label);
    }

private:
    static constexpr int spacing = 8;

    // The chips and the gap between them; paintEvent() must keep to the same sum or labels would
    // be cut at the hinted width.
    int chipsWidth(RowText& text) const
    {
        return text.chipWidth(keys_) + (terminalKeys_.isEmpty() ? 0 : spacing + text.chipWidth(terminalKeys_));
    }

    QString label_;
    QString keys_;
    QString terminalKeys_;
};

// Builds a title line with the section's rows below it. The cell belongs to `parent`, and the
// caller places it in the grid.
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
    // The label draws with WindowText, so the fainter placeholder colour is put in that role.
    muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
    title->setPalette(muted);
    // The note on second keys appears only when some row has them, and it explains the asterisk
    // only when some row carries one.
    if (std::any_of(section.rows.cbegin(), section.rows.cend(), [](const auto& row) { return !row.terminalKeys.isEmpty(); })) {
        auto* titleRow = new QHBoxLayout;
        titleRow->addWidget(title);
        titleRow->addStretch();
        const bool editorToo
            = std::any_of(section.rows.cbegin(), section.rows.cend(), [](const auto& row) { return row.editorTakesTerminalKeys; });
        auto* where = new QLabel(
            editorToo ? QStringLiteral("second keys: in a terminal (*: and in an editor)") : QStringLiteral("second keys: in a terminal"), cell);
        where->setFont(titleFont);
        where->setPalette(muted);
        titleRow->addWidget(where);
        layout->addLayout(titleRow);
    } else {
        layout->addWidget(title);
    }
    for (const KavrelloShortcutCatalog::Row& row : section.rows)
        layout->addWidget(new ShortcutRow(row, cell));
    return cell;
}

} // namespace

// Builds the whole card once; `sections` is not kept. The size is worked out last, because it
// depends on the hints of the filled grid.
KavrelloShortcutsCheatSheet::KavrelloShortcutsCheatSheet(std::function<void()> onClose,
    const QList<KavrelloShortcutCatalog::Section>& sections, QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("kavrello.cheatSheet"));
    setAccessibleName(QStringLiteral("Keyboard Shortcuts"));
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
    // A click on the button leaves the keyboard focus where it was.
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
    // The grid follows the viewport's width. With no horizontal scroll bar, a narrower card makes
    // the rows shorten their labels instead of scrolling sideways.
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
            // A wide section starts on a fresh row. With `cell` at 1 it moves to 2, takes row 1
            // and leaves `cell` at 4; the right half of row 0 stays empty.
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
    // The first row after the used ones takes up spare height, so the sections stay at the top.
    // Both 3 and 4 filled places give row 2.
    gridLayout->setRowStretch((cell + 1) / 2, 1);
    scroll->setWidget(grid);
    layout->addWidget(scroll);

    // The chords are spelt out in words here, longer than symbols: the card widens to show every
    // label and key whole rather than cut them.
    // The two columns share the width equally, so the wider column's need is counted twice.
    int column = 0;
    for (int index = 0; index < gridLayout->count(); ++index) {
        int row = 0;
        int first = 0;
        int rowSpan = 0;
        int columnSpan = 0;
        gridLayout->getItemPosition(index, &row, &first, &rowSpan, &columnSpan);
        const int needed = gridLayout->itemAt(index)->sizeHint().width();
        // A section across both columns also covers the gap between them, so that gap is taken off
        // before halving, and the half is rounded up. A need of 601 with a gap of 24 gives 289 per
        // column, and 2 * 289 + 24 = 602 is enough.
        column = std::max(column, columnSpan > 1 ? (needed - gridLayout->horizontalSpacing() + 1) / 2 : needed);
    }
    const QMargins margins = gridLayout->contentsMargins();
    const int gridWidth = margins.left() + 2 * column + gridLayout->horizontalSpacing() + margins.right();
    // The 1 is the divider's fixed height.
    const int content = header->sizeHint().height() + 1 + grid->sizeHint().height();
    // Room for the vertical bar is added only when the content is taller than the card may be;
    // otherwise the bar would take its width from the columns.
    const int scrollBar = content > cardMaximumHeight ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    // Kept apart from the current size, so that fitWithin() can widen the card again after having
    // narrowed it.
    natural_ = QSize(std::max(cardWidth, gridWidth + scrollBar), std::min(cardMaximumHeight, content));
    setFixedSize(natural_);
}

// Narrows the card to leave 24 pixels on either side, but not below cardWidth unless the given
// width is itself smaller. A natural width of 900 in 800 becomes 752, provided cardWidth is no
// more than that. The height is left alone.
void KavrelloShortcutsCheatSheet::fitWithin(int width)
{
    const int margin = 24;
    setFixedSize(std::max(std::min(natural_.width(), width - 2 * margin), std::min(cardWidth, width)), natural_.height());
}

void KavrelloShortcutsCheatSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half-pixel inset puts the one-pixel border's centre line in the middle of the edge
    // pixels, so the straight sides are not blurred or clipped.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(card, palette().color(QPalette::Window));
    QColor border = palette().color(QPalette::WindowText);
    border.setAlphaF(0.12);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
}

// `parent` must not be null, since its rectangle is read. The card gets a copy of the member
// `onClose_`, as the parameter has already been moved from.
KavrelloCheatSheetLayer::KavrelloCheatSheetLayer(std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , onClose_(std::move(onClose))
{
    setObjectName(QStringLiteral("kavrello.cheatSheet.layer"));
    card_ = new KavrelloShortcutsCheatSheet(onClose_, KavrelloShortcutCatalog::sections(), this);
    // Comes after the card is made, because resizeEvent() uses `card_`.
    setGeometry(parent->rect());
}

void KavrelloCheatSheetLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 71));
}

void KavrelloCheatSheetLayer::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from passing on to the widgets beneath the layer.
    event->accept();
    // A press that the card's widgets ignore travels up to this layer, so the position has to be
    // tested before closing.
    if (!card_->geometry().contains(event->position().toPoint()) && onClose_)
        onClose_();
}

void KavrelloCheatSheetLayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Fitting comes first because centring uses the card's new width.
    card_->fitWithin(width());
    // The height is not reduced to fit, so in a low window the card is held at the top edge, which
    // keeps its header and close button in view.
    card_->move((width() - card_->width()) / 2, std::max(0, (height() - card_->height()) / 2));
}

} // namespace Kavrello
