/*
 * Draws a rounded strip of three checkable icon buttons over a translucent fill and keeps it in
 * step with the coordinator. A click writes the chosen style to the coordinator, then refresh()
 * reads the style back into shown_, recolours the palette and sets the checks. paintEvent()
 * highlights the slot of shown_ with the same slot width as the constructor uses, so the two must
 * change together.
 */
#include "EditorUI/Views/MarkdownViewStyleToggle.h"

#include "EditorUI/Model/EditorCoordinator.h"
#include "EditorUI/Views/BasicEditorIconButton.h"

#include <QPainter>

namespace EditorUI {

using EditorDomain::MarkdownViewStyle;

namespace {
// The order here is the order from left to right; segments_ is indexed by the enum value instead,
// so the two need not agree.
constexpr std::array styles { MarkdownViewStyle::source, MarkdownViewStyle::preview, MarkdownViewStyle::split };
constexpr int inset = 2;
} // namespace

MarkdownViewStyleToggle::MarkdownViewStyleToggle(EditorCoordinator* coordinator, QWidget* parent) : QWidget(parent), coordinator_(coordinator)
{
    setObjectName(QStringLiteral("editor.markdownViewStyle"));
    setAccessibleName(QStringLiteral("Markdown view"));
    setFixedSize(fixedWidth, fixedHeight);
    // (132 - 2 * 2) / 3 gives 42 after integer division, so the slots start at 2, 44 and 86 and
    // two pixels are left over at the right.
    const int segmentWidth = (fixedWidth - 2 * inset) / int(styles.size());
    for (std::size_t i = 0; i < styles.size(); ++i) {
        const MarkdownViewStyle style = styles[i];
        auto* button = new BasicEditorIconButton(EditorDomain::symbolName(style), EditorDomain::title(style), this);
        button->setObjectName(QStringLiteral("editor.markdownViewStyle.") + DomainCoding::rawValue(style));
        button->setCheckable(true);
        button->move(inset + int(i) * segmentWidth + (segmentWidth - button->width()) / 2, (fixedHeight - button->height()) / 2);
        connect(button, &QAbstractButton::clicked, this, [this, style] {
            if (coordinator_)
                coordinator_->setMarkdownViewStyle(style);
            // A click toggles a checkable button by itself, so clicking the selected segment would
            // uncheck it; refresh() sets every check from the coordinator again.
            refresh();
        });
        segments_[std::size_t(style)] = button;
    }
    refresh();
}

void MarkdownViewStyleToggle::refresh()
{
    if (!coordinator_)
        return;
    shown_ = coordinator_->markdownViewStyle();
    // In the editor's colours, whatever the application's: the glyphs stay readable over a dark
    // text as over a light one.
    if (const auto& theme = coordinator_->theme()) {
        QPalette colors = palette();
        for (const auto role : { QPalette::WindowText, QPalette::ButtonText, QPalette::Text })
            colors.setColor(role, theme->textForeground());
        colors.setColor(QPalette::Window, theme->editorBackground());
        if (colors != palette())
            setPalette(colors);
    }
    for (const MarkdownViewStyle style : styles)
        segments_[std::size_t(style)]->setChecked(style == shown_);
    update();
}

void MarkdownViewStyleToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A flat translucent fill stands in for the system's material.
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.85f);
    QColor edge = palette().color(QPalette::WindowText);
    edge.setAlphaF(0.15f);
    painter.setPen(edge);
    painter.setBrush(fill);
    // Moved in by half a pixel so that the one pixel outline falls on whole pixels and is not cut
    // off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
    const int segmentWidth = (fixedWidth - 2 * inset) / int(styles.size());
    QColor selected = palette().color(QPalette::WindowText);
    selected.setAlphaF(0.14f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(selected);
    const auto index = std::find(styles.begin(), styles.end(), shown_) - styles.begin();
    painter.drawRoundedRect(QRectF(inset + index * segmentWidth, inset, segmentWidth, fixedHeight - 2 * inset), 5, 5);
}

} // namespace EditorUI
