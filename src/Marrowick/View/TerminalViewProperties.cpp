// Public properties and their side effects, and the optimal size.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/CaretView.h"
#include "Marrowick/View/TerminalKeyboard.h"
#include "Marrowick/View/TextAttributeCache.h"

#include <QPalette>

#include <cmath>

namespace Marrowick {

// ---- Colours -------------------------------------------------------------------------------------

QColor TerminalView::terminalColor(const Color& color)
{
    return TextAttributeCache::terminalColor(color);
}

Color TerminalView::asTerminalColor(const QColor& color)
{
    return TextAttributeCache::asTerminalColor(color);
}

QColor TerminalView::complement(const QColor& color)
{
    return TextAttributeCache::complement(color);
}

QColor TerminalView::midpoint(const QColor& color, const QColor& with)
{
    return TextAttributeCache::midpoint(color, with);
}

QColor TerminalView::nativeForegroundColor() const
{
    // The default is only substituted on reading; nativeFg_ stays empty until a colour is set.
    return nativeFg_.value_or(terminalColor(Color::defaultForeground));
}

void TerminalView::setNativeForegroundColor(const QColor& color)
{
    if (settingFg_)
        return;
    // Blocks re-entry: if the terminal or the scrolling code calls back into this setter, the
    // nested call returns at once and its colour is ignored. The new colour is stored before
    // either is told, so a callback that reads it gets the new value.
    settingFg_ = true;
    nativeFg_ = color;
    if (terminal_)
        terminal_->setForegroundColor(asTerminalColor(color));
    if (scrolling_)
        scrolling_->foregroundChanged();
    settingFg_ = false;
}

QColor TerminalView::nativeBackgroundColor() const
{
    return nativeBg_.value_or(terminalColor(Color::defaultBackground));
}

void TerminalView::setNativeBackgroundColor(const QColor& color)
{
    if (settingBg_)
        return;
    settingBg_ = true;
    // Has to be compared before the value is overwritten. An empty nativeBg_ differs from any
    // colour, so the first call counts as a change even if it sets the default.
    const bool changed = nativeBg_ != color;
    nativeBg_ = color;
    if (terminal_)
        terminal_->setBackgroundColor(asTerminalColor(color));
    // Cleared before the signal, so a slot may set another background. The terminal is given the
    // colour on every call that gets past the guard, the signal only follows a real change.
    settingBg_ = false;
    if (changed)
        Q_EMIT nativeBackgroundColorChanged();
}

void TerminalView::installDefaultColors()
{
    // Going through the setters passes the palette's colours on to the terminal as well.
    setNativeForegroundColor(palette().color(QPalette::Text));
    setNativeBackgroundColor(palette().color(QPalette::Base));
}

// ---- Stored properties with side effects ---------------------------------------------------------

void TerminalView::setCustomBlockGlyphs(bool custom)
{
    customBlockGlyphs_ = custom;
    // Any cell may hold an affected glyph, so the whole screen is marked before the update is
    // scheduled; rows whose text has not changed would otherwise not be marked for redrawing here.
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

void TerminalView::setAntiAliasCustomBlockGlyphs(bool antiAlias)
{
    antiAliasCustomBlockGlyphs_ = antiAlias;
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

QColor TerminalView::caretColor() const
{
    // The caret's colours and focus tracking are kept in caretView_ alone, so these accessors need
    // it to exist.
    return caretView_->caretColor();
}

void TerminalView::setCaretColor(const QColor& color)
{
    caretView_->setCaretColor(color);
}

std::optional<QColor> TerminalView::caretTextColor() const
{
    return caretView_->caretTextColor();
}

void TerminalView::setCaretTextColor(const std::optional<QColor>& color)
{
    caretView_->setCaretTextColor(color);
}

bool TerminalView::caretViewTracksFocus() const
{
    return caretView_->tracksFocus();
}

void TerminalView::setCaretViewTracksFocus(bool tracks)
{
    caretView_->setTracksFocus(tracks);
}

void TerminalView::setLinkHighlightMode(LinkHighlightMode mode)
{
    // Stored first, because linkHighlightModeChanged() is not given the new mode. buildRowText()
    // reads it for each row, hence the full redraw.
    linkHighlightMode_ = mode;
    mouse_->linkHighlightModeChanged();
    markWholeScreenDirty();
    scheduleDisplayUpdate();
}

void TerminalView::setPrefersArrowCursor(bool prefers)
{
    // Repeating the current value leaves the cursor alone, so a different shape set in the
    // meantime is not overwritten.
    if (prefers == prefersArrowCursor_)
        return;
    prefersArrowCursor_ = prefers;
    // The scroller keeps its own arrow.
    setCursor(prefers ? Qt::ArrowCursor : Qt::IBeamCursor);
}

bool TerminalView::optionAsMetaKey() const
{
    return keyboard_->optionAsMetaKey;
}

void TerminalView::setOptionAsMetaKey(bool option)
{
    keyboard_->optionAsMetaKey = option;
}

bool TerminalView::backspaceSendsControlH() const
{
    return keyboard_->backspaceSendsControlH;
}

void TerminalView::setBackspaceSendsControlH(bool controlH)
{
    keyboard_->backspaceSendsControlH = controlH;
}

// ---- Size ----------------------------------------------------------------------------------------

QRect TerminalView::computeOptimalFrame() const
{
    // Without a cell size or a terminal the product is zero, which leaves a frame as wide as the
    // scroller and 0 high.
    const QSizeF cell = cellDimension_.value_or(QSizeF(0, 0));
    const double cols = terminal_ ? static_cast<double>(terminal_->cols()) : 0;
    const double rows = terminal_ ? static_cast<double>(terminal_->rows()) : 0;
    const double width = cell.width() * cols + scrollerWidth;
    const double height = cell.height() * rows;
    // Rounded up so that a fractional cell size does not cut off the last row or column: 24 rows
    // of 17.3 make 415.2, which becomes 416.
    return QRect(0, 0, static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

} // namespace Marrowick
