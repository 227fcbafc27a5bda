/*
 * Draws one icon as a centred character of the icon font, which the constructor registers before
 * any painting. The font is built anew from the stored size on each paint, and the colour is read
 * then too, so palette changes show.
 */
#include "WorkspacePanel/Views/CodiconView.h"

#include <QFontDatabase>
#include <QPainter>

#include <mutex>

namespace WorkspacePanel {

namespace {

std::once_flag registered;
int registrationCount = 0;
bool fontAvailable = false;

// Pixel sizes are whole numbers, so the size is rounded to the nearest: 13.5 becomes 14. Without
// merging, Qt does not take a missing glyph from another font.
QFont codiconFont(double size)
{
    QFont font(CodiconView::fontName);
    font.setPixelSize(int(size + 0.5));
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

} // namespace

CodiconView::CodiconView(Codicon icon, double size, QWidget* parent)
    : QWidget(parent)
    , icon_(icon)
    , glyph_(glyph(icon))
    , size_(size)
{
    registerFontIfNeeded();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool CodiconView::registerFontIfNeeded()
{
    // A failed load also counts as the one call: it is not retried, and later callers get false.
    std::call_once(registered, [] {
        ++registrationCount;
        // The font and its licence are resources of this module.
        fontAvailable = QFontDatabase::addApplicationFont(QStringLiteral(":/workspacepanel/codicon.ttf")) >= 0;
    });
    return fontAvailable;
}

int CodiconView::registrations() { return registrationCount; }

QSize CodiconView::sizeHint() const
{
    const int side = int(std::ceil(size_));
    return { side, side };
}

void CodiconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(codiconFont(size_));
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace WorkspacePanel
