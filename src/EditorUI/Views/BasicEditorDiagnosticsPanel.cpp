/*
 * Shows a document's diagnostics as a list of rows under a header with a count badge and a close
 * button. setContent takes the theme and the diagnostics, sorts them into rows_ and adds one list
 * item per entry, so an item's row number is also its index in rows_. The row delegate depends on
 * that match: it measures a row from the item's text but draws it from rows_, and a click looks up
 * the diagnostic the same way. Colours reach the delegate through the panel's palette, which
 * setContent fills from the theme.
 */
#include "EditorUI/Views/BasicEditorDiagnosticsPanel.h"

#include "EditorUI/Views/BasicEditorFloatingBar.h"
#include "EditorUI/Views/BasicEditorIconButton.h"

#include "EditorEngine/Themes/SystemColor.h"

#include "Shell/ShellIconImage.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace EditorUI {

using EditorDomain::EditorDiagnostic;
using EditorEngine::SystemColor;

namespace {

constexpr int rowPaddingX = 12;
constexpr int rowPaddingY = 6;
constexpr int iconWidth = 16;
constexpr int rowSpacing = 8;

// Gives the symbol name and colour for a severity. The colour scheme is read on each call, so a
// repaint picks up the scheme current at that moment. The hint case leaves the switch and shares
// the final return, which also covers a value outside the enum.
std::pair<QString, QColor> severityLook(EditorDiagnostic::Severity severity)
{
    const auto scheme = EditorEngine::ApplicationColorScheme::current();
    switch (severity) {
    case EditorDiagnostic::Severity::error:
        return { QStringLiteral("xmark.octagon.fill"), EditorEngine::systemColorValue(SystemColor::red, scheme) };
    case EditorDiagnostic::Severity::warning:
        return { QStringLiteral("exclamationmark.triangle.fill"), EditorEngine::systemColorValue(SystemColor::yellow, scheme) };
    case EditorDiagnostic::Severity::info:
        return { QStringLiteral("info.circle.fill"), EditorEngine::systemColorValue(SystemColor::blue, scheme) };
    case EditorDiagnostic::Severity::hint:
        break;
    }
    return { QStringLiteral("lightbulb.fill"), EditorEngine::systemColorValue(SystemColor::secondaryLabel, scheme) };
}

// Shared by sizeHint, paint and the two-line layout, which must measure with the same font or rows
// would get the wrong height.
QFont messageFont()
{
    QFont font;
    font.setPixelSize(12);
    return font;
}

// One row a diagnostic: severity icon, the message in at most two lines, the position at the
// right, a faint divider under it.
class DiagnosticRowDelegate final : public QStyledItemDelegate {
public:
    explicit DiagnosticRowDelegate(BasicEditorDiagnosticsPanel* panel) : QStyledItemDelegate(panel), panel_(panel) { }

    // Estimates the line count by dividing the message's one-line width by the room for it, capped
    // at two. In a row 300 wide the room is 300 - 24 - 16 - 16 - 60 = 184, so a message 200 wide
    // gives 1.09, rounded up to 2 lines. An empty message still gets one line, and the extra pixel
    // holds the divider.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QFontMetrics metrics(messageFont());
        // A row narrower than 117 would make the room zero or negative; the floor of 1.0 keeps the
        // division valid.
        const int lines = std::min(2, int(std::ceil(metrics.horizontalAdvance(message(index)) / std::max(1.0, messageWidth(option.rect.width())))));
        return { option.rect.width(), rowPaddingY * 2 + metrics.lineSpacing() * std::max(lines, 1) + 1 };
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const qsizetype row = index.row();
        // The view may ask for a row that rows_ does not hold, so the index is checked before the
        // lookup.
        if (row < 0 || row >= panel_->rows().size())
            return;
        const EditorDiagnostic& diagnostic = panel_->rows()[row];
        const QRect rect = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const auto [symbol, color] = severityLook(diagnostic.severity);
        const QFontMetrics metrics(messageFont());
        const int top = rect.top() + rowPaddingY;
        // The 11 pixel high icon is centred on the first text line, not on the row, so it stays
        // beside the start of a two-line message.
        if (const auto image = Shell::makeSystemSymbolImage(symbol, QString()))
            Shell::drawTemplateImage(*painter, QRectF(rect.left() + rowPaddingX, top + (metrics.height() - 11) / 2.0, iconWidth, 11), *image, color);

        QFont position = BasicEditorFloatingBar::monospacedFont(10, QFont::Medium);
        // The position is measured with the painter's metrics, so its font must be set first. Its
        // width then decides how much room is left for the message.
        painter->setFont(position);
        const QString where = BasicEditorDiagnosticsPanel::positionText(diagnostic);
        const int whereWidth = painter->fontMetrics().horizontalAdvance(where);
        painter->setPen(textColor(false));
        painter->drawText(QRect(rect.right() - rowPaddingX - whereWidth, top, whereWidth, metrics.height()), Qt::AlignRight | Qt::AlignVCenter, where);

        painter->setFont(messageFont());
        painter->setPen(textColor(true));
        const int left = rect.left() + rowPaddingX + iconWidth + rowSpacing;
        // In a row 300 wide starting at 0, with a position 60 wide, the text starts at 36 and gets
        // 299 - 12 - 60 - 8 - 36 = 183 pixels.
        const QRect messageRect(left, top, rect.right() - rowPaddingX - whereWidth - rowSpacing - left, metrics.lineSpacing() * 2);
        // Two lines at most: the second ends in an ellipsis when the message goes on.
        painter->drawText(messageRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, elidedToTwoLines(diagnostic.message, metrics, messageRect.width()));

        QColor divider = textColor(true);
        divider.setAlphaF(0.12f);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), divider);
        painter->restore();
    }

private:
    static QString message(const QModelIndex& index) { return index.data(Qt::DisplayRole).toString(); }
    // Reserves a fixed 60 pixels for the position text, while paint subtracts its measured width.
    static double messageWidth(int rowWidth) { return rowWidth - rowPaddingX * 2 - iconWidth - rowSpacing * 2 - 60; }
    // Breaks the text with QTextLayout at the given width and keeps the first two lines. If text
    // remains after the second, everything from that line's start is elided to one width, so the
    // ellipsis falls at its end. The parts are joined without a line break, and drawText wraps
    // them again in a rectangle of the same width.
    static QString elidedToTwoLines(const QString& text, const QFontMetrics& metrics, int width)
    {
        QTextLayout layout(text, messageFont());
        layout.beginLayout();
        QString result;
        for (int line = 0; line < 2; ++line) {
            QTextLine textLine = layout.createLine();
            if (!textLine.isValid())
                break;
            textLine.setLineWidth(width);
            const QString part = text.mid(textLine.textStart(), textLine.textLength());
            if (line == 1 && textLine.textStart() + textLine.textLength() < text.size())
                result += metrics.elidedText(text.mid(textLine.textStart()), Qt::ElideRight, width);
            else
                result += part;
        }
        layout.endLayout();
        return result;
    }
    QColor textColor(bool primary) const
    {
        const QPalette palette = panel_->palette();
        return primary ? palette.color(QPalette::Text) : palette.color(QPalette::PlaceholderText);
    }

    BasicEditorDiagnosticsPanel* panel_;
};

} // namespace

BasicEditorDiagnosticsPanel::BasicEditorDiagnosticsPanel(QWidget* parent) : BasicEditorResizablePanel(tr("Resize problems"), parent)
{
    setObjectName(QStringLiteral("editor.problemsPanel"));
    auto* column = new QVBoxLayout(this);
    // The top margin keeps the header clear of the strip where the panel is dragged.
    column->setContentsMargins(0, handleHeight, 0, 0);
    column->setSpacing(0);
    header_ = makeHeader(QStringLiteral("editor.problemsPanel"), tr("Problems"), tr("Close problems"));
    count_ = header_.count;
    close_ = header_.close;
    column->addWidget(header_.bar);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("editor.problemsPanel.list"));
    list_->setFrameShape(QFrame::NoFrame);
    // A Qt view does not own its delegate, so the panel is passed as its parent and deletes it.
    list_->setItemDelegate(new DiagnosticRowDelegate(this));
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows act as click targets: without selection or focus, a click still emits itemClicked but
    // leaves no highlight and does not take the keyboard from the editor.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setUniformItemSizes(false);
    list_->setContentsMargins(0, 2, 0, 2);
    list_->viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);
    empty_ = new QLabel(tr("No problems detected"), this);
    empty_->setObjectName(QStringLiteral("editor.problemsPanel.empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setFont(BasicEditorFloatingBar::monospacedFont(11));
    // The list and the empty label have the same stretch, so whichever one is visible fills the
    // space under the header.
    column->addWidget(list_, 1);
    column->addWidget(empty_, 1);

    connect(close_, &QAbstractButton::clicked, this, [this] {
        // The callback is tested at click time, so the owner may set or replace it after
        // construction.
        if (onClose)
            onClose();
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        if (row >= 0 && row < rows_.size() && onOpen)
            onOpen(rows_[row]);
    });
}

// Sorts its own copy, so the caller's list is unchanged. A lower raw severity goes first; within
// one severity, positions 3:9, 3:2 and 1:5 become 1:5, 3:2, 3:9.
QList<EditorDiagnostic> BasicEditorDiagnosticsPanel::sorted(QList<EditorDiagnostic> diagnostics)
{
    std::stable_sort(diagnostics.begin(), diagnostics.end(), [](const EditorDiagnostic& a, const EditorDiagnostic& b) {
        if (a.severity != b.severity)
            return EditorDomain::rawValue(a.severity) < EditorDomain::rawValue(b.severity);
        if (a.line != b.line)
            return a.line < b.line;
        return a.column < b.column;
    });
    return diagnostics;
}

QString BasicEditorDiagnosticsPanel::positionText(const EditorDiagnostic& diagnostic)
{
    return tr("Ln %1, Col %2").arg(diagnostic.line).arg(diagnostic.column);
}

void BasicEditorDiagnosticsPanel::setContent(const QList<EditorDiagnostic>& diagnostics, const EditorEngine::EditorThemeRef& theme)
{
    // A null theme keeps the colours already set, and an unchanged one skips the palette and
    // header work.
    if (theme && theme != theme_) {
        theme_ = theme;
        setPanelTheme(theme);
        QPalette colors = palette();
        colors.setColor(QPalette::Text, theme->textForeground());
        colors.setColor(QPalette::WindowText, theme->lineNumberColor());
        colors.setColor(QPalette::PlaceholderText, theme->lineNumberColor());
        setPalette(colors);
        applyHeaderTheme(header_, *theme, QStringLiteral("exclamationmark.triangle"));
        update();
    }
    QList<EditorDiagnostic> rows = sorted(diagnostics);
    count_->setText(QString::number(rows.size()));
    // The comparison is made after sorting, so the same diagnostics arriving in another order of
    // lines do not rebuild the list.
    if (rows == rows_ && list_->count() == rows.size())
        return;
    // rows_ is replaced before the items are added, so a row painted from here on finds its
    // diagnostic in the new list.
    rows_ = std::move(rows);
    list_->clear();
    for (const EditorDiagnostic& diagnostic : std::as_const(rows_))
        list_->addItem(diagnostic.message);
    list_->setVisible(!rows_.isEmpty());
    empty_->setVisible(rows_.isEmpty());
}

} // namespace EditorUI
