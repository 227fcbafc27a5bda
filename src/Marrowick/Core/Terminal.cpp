/*
 * Ties a parser, a normal and an alternate buffer and the colour palette into one terminal and
 * reports changes to the host's delegate. Bytes enter through feed(), and work that must wait for
 * the whole input is settled when the outermost feed ends. buffer_ points at one of the two owned
 * buffers, so replacing or switching a buffer has to keep it in step. Delegate and scheduler are
 * borrowed, may be null, and each keeps count of its terminals, so both are exchanged through
 * their setters.
 */
#include "Marrowick/Core/Terminal.h"

#include "Marrowick/Core/KittyMediaAccess.h"
#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <utility>

namespace Marrowick {

Terminal::Terminal(TerminalDelegate* delegate, TerminalOptions options, MainLoopScheduler* scheduler)
    : tdel_(delegate)
    , scheduler_(scheduler)
    , options_(std::move(options))
    , scrollbackLimit_(options_.scrollback)
    , self_(std::make_shared<Terminal*>(this))
{
    kittyMediaAccess = &KittyMediaAccess::system();
    installedColors_.assign(Color::defaultInstalledColors.begin(), Color::defaultInstalledColors.end());
    // Needs the installed colours assigned just above.
    rebuildAnsiColors(false);

    parser_ = std::make_unique<Parser>(*this);

    // Built with the members' initial size; configureFromOptions below brings both buffers to the
    // size the options ask for.
    normalBuffer_ = std::make_unique<Buffer>(cols_, rows_, tabStopWidth_, scrollbackLimit_);
    normalBuffer_->fillViewportRows();
    altBuffer_ = std::make_unique<Buffer>(cols_, rows_, tabStopWidth_, std::nullopt);
    // Must point at a buffer before configureFromOptions runs, since that sets the scroll region
    // and margins through it.
    buffer_ = normalBuffer_.get();
    cc.send8bit = false;

    installScrollHandler(*normalBuffer_);
    installScrollHandler(*altBuffer_);
    normalBuffer_->resetTabStops(-1, tabStopWidth_);
    altBuffer_->resetTabStops(-1, tabStopWidth_);

    // Also switches the mouse mode off, so a delegate gets mouseModeChanged while the constructor
    // is still running.
    configureFromOptions(false);
    // Payload sweeps look at every live terminal before freeing an atom.
    liveTerminals().push_back(this);
    if (tdel_ != nullptr)
        tdel_->terminals_.add();
    if (scheduler_ != nullptr)
        scheduler_->terminals_.add();
}

Terminal::~Terminal()
{
    std::erase(liveTerminals(), this);
    // Winds down scheduled work and both terminal counts while the members are still alive.
    detachHost();
}

void Terminal::setDelegate(TerminalDelegate* delegate)
{
    if (delegate == tdel_)
        return;
    if (tdel_ != nullptr)
        tdel_->terminals_.remove();
    tdel_ = delegate;
    if (tdel_ != nullptr)
        tdel_->terminals_.add();
}

void Terminal::setOptions(TerminalOptions options)
{
    // An unchanged count keeps a limit of none, which the options store as 0.
    if (options.scrollback != scrollbackLimit_.value_or(0))
        scrollbackLimit_ = options.scrollback;
    // The existing buffers are not touched here. A changed scrollback limit takes effect when the
    // normal buffer is next rebuilt; setScrollback applies one at once.
    options_ = std::move(options);
}

void Terminal::setScheduler(MainLoopScheduler* scheduler)
{
    if (scheduler == scheduler_)
        return;
    // Handles of the old scheduler's tasks go while it still exists.
    cancelSynchronizedOutputTimeout();
    // The old scheduler's task will no longer close the window, so it is closed here, which also
    // logs how many lines were dropped.
    if (unconditionalWindowTask_)
        closeUnconditionalLogWindow();
    if (scheduler_ != nullptr)
        scheduler_->terminals_.remove();
    scheduler_ = scheduler;
    if (scheduler_ != nullptr)
        scheduler_->terminals_.add();
    // The cancel above took away the running timeout; synchronized output that is still active
    // needs one from the new scheduler.
    if (synchronizedOutputActive_)
        armSynchronizedOutputTimeout();
}

void Terminal::detachHost()
{
    // The delegate goes first, so nothing done while leaving the scheduler can call it.
    setDelegate(nullptr);
    setScheduler(nullptr);
}

void Terminal::installScrollHandler(Buffer& buffer)
{
    // The terminal owns its buffers, so the closure never outlives it.
    buffer.scroll = [this](bool isWrapped) { scroll(isWrapped); };
}

void Terminal::setParser(std::unique_ptr<Parser> parser)
{
    // Null is ignored, which keeps parser_ usable for feed().
    if (!parser)
        return;
    // The parser running the current feed must stay alive until that feed returns.
    if (feedDepth_ > 0)
        retiredParsers_.push_back(std::move(parser_));
    // Handlers added with registerOscHandler belong to the replaced parser and are not carried
    // over.
    parser_ = std::move(parser);
}

void Terminal::feed(std::span<const std::uint8_t> bytes)
{
    // The depth counts nested calls, for instance a callback that feeds more bytes during a parse.
    // Only the outermost call does the work at the start and the end.
    if (feedDepth_++ == 0)
        noSynchronizedOutputEndBefore_ = nullptr;
    parser_->parse(bytes);
    if (--feedDepth_ > 0)
        return;
    // No parse is running any more, so the parsers replaced during the feed can be destroyed.
    retiredParsers_.clear();
    if (synchronizedOutputDeferred_ && synchronizedOutputActive_) {
        // The end that was looked ahead at never came (the parse stopped short of it).
        synchronizedOutputDeferred_ = false;
        takeSynchronizedOutputSnapshot();
        armSynchronizedOutputTimeout();
    }
    // However often the flag was raised during the feed, one report goes out, with the final
    // offset. It is cleared before the call, so a report requested from inside the callback is not
    // wiped afterwards.
    if (std::exchange(scrollReportPending_, false) && tdel_ != nullptr)
        tdel_->scrolled(*this, buffer_->yDisp());
}

void Terminal::registerOscHandler(std::int64_t code, Parser::OscHandler handler)
{
    // Replaces an earlier handler for the same code.
    parser_->oscHandlers[code] = std::move(handler);
}

void Terminal::send(std::string_view text)
{
    if (tdel_ != nullptr)
        tdel_->send(*this, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void Terminal::sendResponse(std::initializer_list<ResponseItem> items)
{
    std::vector<std::uint8_t> reply;
    // The pieces are joined first, so the delegate receives the reply in a single call.
    for (const ResponseItem& item : items)
        reply.insert(reply.end(), item.bytes().begin(), item.bytes().end());
    if (tdel_ != nullptr)
        tdel_->send(*this, reply);
}

// ---- Configuration, screens and resets ------------------------------------------------------

void Terminal::configureFromOptions(bool isReset, bool keepScrollback)
{
    // The minimums apply to the live size only; options_ keeps the values it was given.
    cols_ = std::max(options_.cols, MINIMUM_COLS);
    rows_ = std::max(options_.rows, MINIMUM_ROWS);

    if (isReset) {
        // Either wipes the screen rows in place and keeps the history above them, or replaces the
        // whole buffer. Both come before the switch below, so the buffer that becomes active is
        // already clean.
        if (keepScrollback)
            clearNormalScreen();
        else
            recreateNormalBuffer();
        activateNormalBuffer(false);
        // A reset homes the cursor, whichever screen's cursor the switch handed over.
        buffer_->setX(0);
        buffer_->setY(0);
    } else {
        normalBuffer_->resize(cols_, rows_);
        altBuffer_->resize(cols_, rows_);
    }

    // Modes go back to their defaults. Margin, insert and wraparound mode are held by the terminal
    // and by each buffer, so all three copies have to change together.
    cursorHidden = false;
    applicationKeypad = false;
    applicationCursor = false;
    originMode = false;
    marginMode = false;
    normalBuffer_->marginMode = false;
    altBuffer_->marginMode = false;

    insertMode = false;
    normalBuffer_->insertMode = false;
    altBuffer_->insertMode = false;

    wraparound = true;
    normalBuffer_->wraparound = true;
    altBuffer_->wraparound = true;

    bracketedPasteMode = false;
    keyboardModeNormal = {};
    keyboardModeAlt = {};
    modifyOtherKeys = 0;

    gCharsets = {};
    charset = gCharsets[0];
    gcharset = 0;
    gLevel = 0;

    curAttr = Attribute::defaultAttribute;

    setMouseMode(MouseMode::off);
    mouseShiftCapture = false;

    // Full-screen region with inclusive limits: for 80 by 24, the bottom is 23 and the right
    // margin 79. After a reset the active buffer is the normal one.
    buffer_->setScrollTop(0);
    buffer_->setScrollBottom(rows_ - 1);
    buffer_->setMarginLeft(0);
    buffer_->setMarginRight(cols_ - 1);

    cc.send8bit = false;
    conformance = TerminalConformance::vt500;
    allow80To132 = false;
    xtermTitleSetUtf = false;
    xtermTitleSetHex = false;
    xtermTitleQueryUtf = false;
    xtermTitleQueryHex = false;
    hyperLinkTracking.reset();
    cursorBlink = false;
    hostCurrentDirectory.reset();

    lineFeedMode = options_.convertEol;
}

void Terminal::recreateNormalBuffer()
{
    // Asked before the old buffer is destroyed by the move below; buffer_ would otherwise be left
    // pointing at freed memory.
    const bool wasActive = buffer_ == normalBuffer_.get();
    auto fresh = std::make_unique<Buffer>(cols_, rows_, tabStopWidth_, scrollbackLimit_);
    // The scroll callback is stored in the buffer, so a new buffer needs its own.
    installScrollHandler(*fresh);
    fresh->fillViewportRows();
    fresh->resetTabStops(-1, tabStopWidth_);
    normalBuffer_ = std::move(fresh);
    if (wasActive)
        buffer_ = normalBuffer_.get();
    lastPrinted_ = {};
}

void Terminal::clearNormalScreen()
{
    Buffer& normal = *normalBuffer_;
    // Resized first, so that yBase and the line count fit rows_ when the loop indexes the lines.
    normal.resize(cols_, rows_);
    for (std::int64_t row = 0; row < rows_; ++row) {
        const std::int64_t index = normal.yBase() + row;
        normal.clearImages(index);
        normal.lines()[index].clear(Attribute::defaultAttribute);
    }
    // Returns the view to the live screen if it was scrolled back.
    normal.setYDisp(normal.yBase());
    normal.softReset();
    normal.resetTabStops(-1, tabStopWidth_);
    normal.lastBufferStorage = {};
    lastPrinted_ = {};
}

void Terminal::activateNormalBuffer(bool clearAlternate)
{
    // Already on the normal screen: the cursor stays put, and the alternate buffer is not cleared
    // even if asked for.
    if (buffer_ == normalBuffer_.get())
        return;
    // The cursor position carries over between the screens, here and in the switch the other way.
    normalBuffer_->setX(altBuffer_->x());
    normalBuffer_->setY(altBuffer_->y());
    if (clearAlternate) {
        clearKittyPlacements(*altBuffer_, true);
        altBuffer_->clear();
    }
    buffer_ = normalBuffer_.get();
}

void Terminal::activateAlternateBuffer(std::optional<Attribute> fillAttribute)
{
    if (buffer_ == altBuffer_.get())
        return;
    altBuffer_->setX(normalBuffer_->x());
    altBuffer_->setY(normalBuffer_->y());
    // Rows take the given attribute, or the default one when none is passed.
    altBuffer_->fillViewportRows(fillAttribute.value_or(Attribute::defaultAttribute));
    buffer_ = altBuffer_.get();
    clearKittyPlacements(*altBuffer_, true);
}

void Terminal::resizeBuffers(std::int64_t cols, std::int64_t rows)
{
    // Keeps the saved cursor at the same distance from the cursor when the resize moves it. With y
    // at 20 and savedY at 15 the distance is -5; if y becomes 18, savedY becomes 13.
    const std::int64_t savedDistance = normalBuffer_->savedY - normalBuffer_->y();
    normalBuffer_->resize(cols, rows);
    normalBuffer_->savedY = normalBuffer_->y() + savedDistance;
    altBuffer_->resize(cols, rows);
}

void Terminal::resize(std::int64_t cols, std::int64_t rows)
{
    const std::int64_t newCols = std::max(cols, MINIMUM_COLS);
    const std::int64_t newRows = std::max(rows, MINIMUM_ROWS);
    if (newCols == cols_ && newRows == rows_)
        return;
    // Ends synchronized output while the old size still holds, and only for a real size change.
    endSynchronizedOutput();
    const std::int64_t oldCols = cols_;
    resizeBuffers(newCols, newRows);
    cols_ = newCols;
    rows_ = newRows;
    // Written back so that the options agree with the live size.
    options_.cols = newCols;
    options_.rows = newRows;
    normalBuffer_->resetTabStops(oldCols, tabStopWidth_);
    altBuffer_->resetTabStops(oldCols, tabStopWidth_);
    // The first and last row together stretch the refresh range over the whole screen.
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
}

void Terminal::setScrollback(std::optional<std::int64_t> lines)
{
    scrollbackLimit_ = lines;
    normalBuffer_->setScrollback(lines);
    // Kept in step with the limit, so that setOptions with the same count is not taken for a
    // change.
    options_.scrollback = lines.value_or(0);
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
}

void Terminal::resetToInitialState()
{
    endSynchronizedOutput();
    // configureFromOptions takes its size from the options. Copying the live size in first keeps a
    // reset from resizing the terminal to a size that setOptions merely stored.
    options_.rows = rows_;
    options_.cols = cols_;
    const bool wasHidden = cursorHidden;
    configureFromOptions(true);
    clearAllImages();
    // configureFromOptions clears the flag without calling the delegate, so the earlier value is
    // put back to match what the host was last told.
    cursorHidden = wasHidden;
    extendRefreshRange(0);
    extendRefreshRange(rows_ - 1);
}

void Terminal::fullReset()
{
    parser_->reset();
    resetToInitialState();
}

// ---- Cursor and queries -----------------------------------------------------------------------

void Terminal::showCursor()
{
    // The delegate hears of real changes only; a repeated call does nothing.
    if (!cursorHidden)
        return;
    cursorHidden = false;
    if (tdel_ != nullptr)
        tdel_->showCursor(*this);
}

void Terminal::hideCursor()
{
    if (cursorHidden)
        return;
    cursorHidden = true;
    if (tdel_ != nullptr)
        tdel_->hideCursor(*this);
}

const BufferLine* Terminal::line(std::int64_t screenRow) const
{
    if (screenRow < 0 || screenRow >= rows_)
        return nullptr;
    const std::int64_t index = buffer_->yDisp() + screenRow;
    if (index < 0 || index >= buffer_->lines().count())
        return nullptr;
    return &buffer_->lines().read(index);
}

const BufferLine* Terminal::lineAtScrollInvariantRow(std::int64_t row) const
{
    const std::int64_t index = row - buffer_->linesTop;
    if (index < 0 || index >= buffer_->lines().count())
        return nullptr;
    return &buffer_->lines().read(index);
}

std::optional<CharData> Terminal::charData(std::int64_t col, std::int64_t row) const
{
    if (col < 0 || col >= cols_)
        return std::nullopt;
    const BufferLine* found = line(row);
    if (found == nullptr || found->dataSize() == 0)
        return std::nullopt;
    // A line may hold fewer cells than the screen has columns; a column past its data reads the
    // last cell, so column 90 of an 80-cell line gives cell 79.
    return (*found)[std::min(col, found->dataSize() - 1)];
}

std::optional<std::string> Terminal::character(std::int64_t col, std::int64_t row) const
{
    const auto cell = charData(col, row);
    if (!cell)
        return std::nullopt;
    return stringForCharacterCode(cell->code);
}

void Terminal::emitLineFeed()
{
    if (tdel_ != nullptr)
        tdel_->linefeed(*this);
}

void Terminal::setMouseMode(MouseMode mode)
{
    mouseMode_ = mode;
    // Sent on each call, even when the mode stays the same.
    if (tdel_ != nullptr)
        tdel_->mouseModeChanged(*this);
}

// ---- Colours ----------------------------------------------------------------------------------

void Terminal::setForegroundColor(const Color& color)
{
    foregroundColor_ = color;
    // The delegate may react by calling this setter again. The inner call then just stores its
    // colour and returns, which stops the recursion; the outer call goes on to rebuild the palette
    // with the stored value.
    if (settingFgColor_)
        return;
    settingFgColor_ = true;
    if (tdel_ != nullptr)
        tdel_->setForegroundColor(*this, color);
    settingFgColor_ = false;
    // The other strategies derive the palette from the foreground and background, so it has to be
    // rebuilt; the xterm one uses the installed colours alone.
    if (options_.ansi256PaletteStrategy != Ansi256PaletteStrategy::xterm)
        rebuildAnsiColors(true);
}

void Terminal::setBackgroundColor(const Color& color)
{
    backgroundColor_ = color;
    // Same guard against a delegate that sets the colour from its callback.
    if (settingBgColor_)
        return;
    settingBgColor_ = true;
    if (tdel_ != nullptr)
        tdel_->setBackgroundColor(*this, color);
    settingBgColor_ = false;
    if (options_.ansi256PaletteStrategy != Ansi256PaletteStrategy::xterm)
        rebuildAnsiColors(true);
}

void Terminal::setCursorColor(const std::optional<Color>& color)
{
    cursorColor_ = color;
    if (settingCursorColor_)
        return;
    // Guarded like the other two, but no palette depends on the cursor colour, so nothing is
    // rebuilt.
    settingCursorColor_ = true;
    if (tdel_ != nullptr)
        tdel_->setCursorColor(*this, cursorColor_);
    settingCursorColor_ = false;
}

void Terminal::setAnsi256PaletteStrategy(Ansi256PaletteStrategy strategy)
{
    if (strategy == options_.ansi256PaletteStrategy)
        return;
    options_.ansi256PaletteStrategy = strategy;
    rebuildAnsiColors(true);
}

void Terminal::installPalette(std::span<const Color> colors)
{
    // Exactly 16 base colours are accepted; a span of another size leaves the palette unchanged.
    if (colors.size() != 16)
        return;
    installedColors_.assign(colors.begin(), colors.end());
    rebuildAnsiColors(false);
}

void Terminal::rebuildAnsiColors(bool notify)
{
    switch (options_.ansi256PaletteStrategy) {
    case Ansi256PaletteStrategy::xterm:
        defaultAnsiColors_ = Color::xterm256Palette(installedColors_);
        break;
    case Ansi256PaletteStrategy::base16Lab:
    case Ansi256PaletteStrategy::base16LabHarmonious:
        defaultAnsiColors_ = Color::base16LabPalette(installedColors_, backgroundColor_, foregroundColor_,
            options_.ansi256PaletteStrategy == Ansi256PaletteStrategy::base16LabHarmonious);
        break;
    }
    // Replaces the whole working table, so entries changed one by one since the last rebuild are
    // lost.
    ansiColors_ = defaultAnsiColors_;
    if (notify && tdel_ != nullptr)
        tdel_->colorChanged(*this, std::nullopt);
}

void Terminal::setHostColorScheme(bool isDark)
{
    const bool changed = hostColorSchemeIsDark != isDark;
    // Stored even while updates are disabled, so later comparisons use the host's latest scheme.
    hostColorSchemeIsDark = isDark;
    // A dark scheme is reported as CSI ? 997 ; 1 n, a light one with 2.
    if (colorSchemeUpdatesEnabled && changed)
        sendResponse({ cc.csi(), "?997;", isDark ? "1" : "2", "n" });
}

// ---- Shared utilities -------------------------------------------------------------------------

void Terminal::appendUTF8MouseCoordinate(std::int64_t value, std::vector<std::uint8_t>& out)
{
    // Exactly 2047 becomes a single zero byte, while larger values are clamped to 2047 and written
    // as the two bytes DF BF.
    if (value == 2047) {
        out.push_back(0);
    } else if (value >= 0 && value <= 126) {
        out.push_back(static_cast<std::uint8_t>(value));
    } else {
        // Two-byte UTF-8 form: five high bits, then six low bits. 200 splits into 3 and 8 and
        // gives C3 88.
        const std::int64_t w = std::clamp<std::int64_t>(value, 0, 2047);
        out.push_back(static_cast<std::uint8_t>(0xC0 | (w >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (w & 0x3F)));
    }
}

std::optional<std::string> Terminal::hyperlinkURI(std::string_view payload)
{
    // Splits at the first semicolon only, so later ones stay in the address: "id=7;file:/tmp/a;b"
    // gives "file:/tmp/a;b". Without a semicolon there is no result.
    const auto semicolon = payload.find(';');
    if (semicolon == std::string_view::npos)
        return std::nullopt;
    return std::string(payload.substr(semicolon + 1));
}

std::int64_t Terminal::rightLimit() const
{
    // The last usable column, inclusive in both cases.
    return marginMode ? buffer_->marginRight() : cols_ - 1;
}

// Limits diagnostic lines per time window: lines up to the cap are logged, the rest are counted
// and summed up in one line when the window closes.
void Terminal::logUnconditionally(const std::string& line)
{
    // Without a scheduler no task can close the window, so the next line to arrive after it has
    // expired does.
    if (unconditionalWindowOpen_ && scheduler_ == nullptr
        && std::chrono::steady_clock::now() - unconditionalWindowStart_
            >= std::chrono::duration<double>(unconditionalWindowSeconds)) {
        closeUnconditionalLogWindow();
    }
    if (!unconditionalWindowOpen_) {
        unconditionalWindowOpen_ = true;
        unconditionalLinesInWindow_ = 0;
        unconditionalLinesDropped_ = 0;
        if (scheduler_ != nullptr) {
            // The task holds only a weak reference. self_ goes away with the terminal, so a task
            // that fires later finds nothing to lock and does nothing.
            std::weak_ptr<Terminal*> weak = self_;
            unconditionalWindowTask_ = scheduler_->scheduleAfter(unconditionalWindowSeconds, [weak] {
                if (const auto alive = weak.lock())
                    (*alive)->closeUnconditionalLogWindow();
            });
        } else {
            unconditionalWindowStart_ = std::chrono::steady_clock::now();
        }
    }
    if (unconditionalLinesInWindow_ >= unconditionalLinesPerWindow) {
        ++unconditionalLinesDropped_;
        return;
    }
    ++unconditionalLinesInWindow_;
    // Output can hold any number of these: debug level, so they never flood a host's log.
    logLine(line, LogLevel::debug);
}

void Terminal::closeUnconditionalLogWindow()
{
    // Logged directly, so the summary does not count against a window's cap.
    if (unconditionalLinesDropped_ > 0)
        logLine("Marrowick: " + std::to_string(unconditionalLinesDropped_) + " more diagnostic lines dropped", LogLevel::debug);
    unconditionalWindowOpen_ = false;
    unconditionalLinesInWindow_ = 0;
    unconditionalLinesDropped_ = 0;
    // Dropping the handle from inside its own task is allowed.
    unconditionalWindowTask_.reset();
}

} // namespace Marrowick
