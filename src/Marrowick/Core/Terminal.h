#pragma once

#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/Buffer.h"
#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/CC.h"
#include "Marrowick/Core/CharData.h"
#include "Marrowick/Core/CharSets.h"
#include "Marrowick/Core/Color.h"
#include "Marrowick/Core/CursorStyle.h"
#include "Marrowick/Core/EscapeSequenceParser.h"
#include "Marrowick/Core/JoinCache.h"
#include "Marrowick/Core/KittyGraphicsState.h"
#include "Marrowick/Core/KittyKeyboardFlags.h"
#include "Marrowick/Core/KittyPlacementContext.h"
#include "Marrowick/Core/KittyPlacementImage.h"
#include "Marrowick/Core/Line.h"
#include "Marrowick/Core/LinkMatch.h"
#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/Core/ParserHandler.h"
#include "Marrowick/Core/Position.h"
#include "Marrowick/Core/ProgressReport.h"
#include "Marrowick/Core/TerminalDelegate.h"
#include "Marrowick/Core/TerminalOptions.h"
#include "Marrowick/Core/WindowManipulationCommand.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Marrowick {

class BufferWriter;
class KittyMediaAccess;

// The emulator: the screen size, the options, the normal and the alternate screen buffer, the
// parser, every mode and piece of state control functions change, the palette, the titles, the
// dirty-row ranges, synchronized output and the kitty image state.
//
// A host creates it with a delegate and options, feeds it the program's bytes and reads the
// screen back from its buffers. Everything runs on the thread that feeds it; replies and
// notifications reach the delegate synchronously, inside the call that caused them.
//
// The terminal is the parser's handler: the four dispatch operations (control characters,
// ESC, CSI, OSC) are its ParserHandler implementation. Hold it by pointer: the parser and the
// buffers refer back to it.
class Terminal final : public ParserHandler {
public:
    // The terminal's parser calls it directly, not through the handler interface.
    using Parser = BasicEscapeSequenceParser<Terminal>;

    static constexpr std::int64_t MINIMUM_COLS = 2;
    static constexpr std::int64_t MINIMUM_ROWS = 1;

    // Which buffer a text query reads.
    enum class BufferKind : std::uint8_t { active, normal, alt };

    enum class MouseMode : std::uint8_t { off, x10, vt200, buttonEventTracking, anyEvent };
    static constexpr bool reportsAllMotion(MouseMode mode) { return mode == MouseMode::anyEvent; }
    static constexpr bool reportsReleaseAndModifiers(MouseMode mode)
    {
        return mode == MouseMode::vt200 || mode == MouseMode::buttonEventTracking || mode == MouseMode::anyEvent;
    }

    enum class MouseProtocolEncoding : std::uint8_t { x10, utf8, sgr, urxvt, sgrPixel };
    enum class TerminalConformance : std::uint8_t { vt100, vt200, vt300, vt400, vt500 };

    using WindowManipulationCommand = Marrowick::WindowManipulationCommand;
    using ProgressReport = Marrowick::ProgressReport;
    using ProgressReportState = Marrowick::ProgressReport::State;

    // The keyboard-enhancement flags of one screen and the values pushed before.
    struct KeyboardModeState {
        KittyKeyboardFlags flags;
        std::vector<KittyKeyboardFlags> stack;
        friend bool operator==(const KeyboardModeState&, const KeyboardModeState&) = default;
    };

    // An open OSC 8 link: where it started and its payload.
    struct HyperLinkTracking {
        Position start;
        std::string payload;
        friend bool operator==(const HyperLinkTracking&, const HyperLinkTracking&) = default;
    };

    struct CursorPosition {
        std::int64_t x = 0;
        std::int64_t y = 0;
        friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
    };
    struct Dimensions {
        std::int64_t cols = 0;
        std::int64_t rows = 0;
        friend bool operator==(const Dimensions&, const Dimensions&) = default;
    };
    // An inclusive span of rows.
    struct RowRange {
        std::int64_t start = 0;
        std::int64_t end = 0;
        friend bool operator==(const RowRange&, const RowRange&) = default;
    };

    // One piece of a reply: bytes, a text (its UTF-8 bytes) or a single byte. Views only: the
    // items live until the reply is sent.
    class ResponseItem {
    public:
        ResponseItem(std::span<const std::uint8_t> bytes) : bytes_(bytes) { }
        ResponseItem(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) { }
        ResponseItem(std::string_view text)
            : bytes_(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()) { }
        ResponseItem(const std::string& text) : ResponseItem(std::string_view(text)) { }
        ResponseItem(const char* text) : ResponseItem(std::string_view(text)) { }
        ResponseItem(std::uint8_t byte) : byte_(byte), bytes_(&byte_, 1) { }
        ResponseItem(char byte) : ResponseItem(static_cast<std::uint8_t>(byte)) { }
        ResponseItem(const ResponseItem& other)
            : byte_(other.byte_), bytes_(other.bytes_.data() == &other.byte_ ? std::span<const std::uint8_t>(&byte_, 1) : other.bytes_) { }
        ResponseItem& operator=(const ResponseItem&) = delete;
        std::span<const std::uint8_t> bytes() const { return bytes_; }

    private:
        std::uint8_t byte_ = 0;
        std::span<const std::uint8_t> bytes_;
    };

    // A per-terminal bound on distinct grapheme clusters (cells of more than one scalar, or of
    // one scalar beyond the Basic Multilingual Plane). Program output cannot grow the table
    // past it; once full, a cluster that has no code yet is stored as its first scalar.
    static constexpr std::size_t maxClusterCodes = 65536;

    // The delegate and the scheduler are held without ownership; either may be null. Without a
    // scheduler the synchronized-output deadline is not armed: it then ends only when the
    // program ends it, or by a resize or reset.
    explicit Terminal(TerminalDelegate* delegate, TerminalOptions options = {}, MainLoopScheduler* scheduler = nullptr);
    ~Terminal() override;
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // ---- Host-facing state -------------------------------------------------------------------

    TerminalDelegate* delegate() const { return tdel_; }
    void setDelegate(TerminalDelegate* delegate);
    MainLoopScheduler* scheduler() const { return scheduler_; }
    // Tasks pending on the previous scheduler are cancelled there; an open synchronized-output
    // deadline starts again on the new one (none without a scheduler).
    void setScheduler(MainLoopScheduler* scheduler);
    // Lets go of the delegate and the scheduler: a host that goes away before its terminal calls
    // this first (debug builds check that it did).
    void detachHost();

    Parser& parser() { return *parser_; }
    // Stores another parser and does nothing else (the new parser names its own handler). The
    // old one is kept alive until the feed in progress, if any, returns.
    void setParser(std::unique_ptr<Parser> parser);

    const TerminalOptions& options() const { return options_; }
    // Replaces the stored options; nothing is reconfigured (new values apply where they are read,
    // a new scrollback when the normal buffer is made again).
    void setOptions(TerminalOptions options);

    // ---- Input ---------------------------------------------------------------------------------

    // Runs the parser over the bytes. However many lines they scroll, the delegate hears
    // `scrolled` once, when the outermost feed ends.
    void feed(std::span<const std::uint8_t> bytes);
    void feed(const std::vector<std::uint8_t>& bytes) { feed(std::span<const std::uint8_t>(bytes)); }
    void feed(std::string_view text)
    {
        feed(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    void feed(const char* text) { feed(std::string_view(text)); }

    // A host's own handler for an OSC number; it takes precedence over the built-in command.
    void registerOscHandler(std::int64_t code, Parser::OscHandler handler);

    // ---- Output to the program -----------------------------------------------------------------

    void send(std::string_view text);
    // Builds one reply from the items in order and sends it as one slice (also when empty).
    void sendResponse(std::initializer_list<ResponseItem> items);

    // ---- Resets, size and scrollback -----------------------------------------------------------

    void resetToInitialState();
    // RIS: the parser's reset, then `resetToInitialState`.
    void fullReset();
    void resize(std::int64_t cols, std::int64_t rows);
    // None means no scrollback.
    void setScrollback(std::optional<std::int64_t> lines);
    // With `keepScrollback` a reset clears the normal screen instead of rebuilding the buffer.
    void configureFromOptions(bool isReset, bool keepScrollback = false);
    void recreateNormalBuffer();
    void clearNormalScreen();
    void activateNormalBuffer(bool clearAlternate);
    void activateAlternateBuffer(std::optional<Attribute> fillAttribute);
    void resizeBuffers(std::int64_t cols, std::int64_t rows);

    std::int64_t cols() const { return cols_; }
    std::int64_t rows() const { return rows_; }
    std::int64_t tabStopWidth() const { return tabStopWidth_; }

    // ---- Buffers and queries -------------------------------------------------------------------

    Buffer& buffer() { return *buffer_; }
    const Buffer& buffer() const { return *buffer_; }
    Buffer& normalBuffer() { return *normalBuffer_; }
    Buffer& altBuffer() { return *altBuffer_; }
    // What hosts draw: the synchronized-output snapshot while one is held, else the active buffer.
    const Buffer& displayBuffer() const { return synchronizedOutputBuffer_ ? *synchronizedOutputBuffer_ : *buffer_; }
    Buffer& displayBuffer() { return synchronizedOutputBuffer_ ? *synchronizedOutputBuffer_ : *buffer_; }

    void showCursor();
    void hideCursor();
    CursorPosition cursorPosition() const { return { buffer_->x(), buffer_->y() }; }
    std::int64_t displayOffset() const { return buffer_->yDisp(); }
    Dimensions dimensions() const { return { cols_, rows_ }; }
    bool isAlternateBufferActive() const { return buffer_ == altBuffer_.get(); }
    KittyKeyboardFlags keyboardFlags() const
    {
        return isAlternateBufferActive() ? keyboardModeAlt.flags : keyboardModeNormal.flags;
    }
    // The active buffer's line at a view row; null outside the screen.
    const BufferLine* line(std::int64_t screenRow) const;
    // The line at a row counted from the first line the buffer ever held (stable while lines
    // are recycled); null outside the ring.
    const BufferLine* lineAtScrollInvariantRow(std::int64_t row) const;
    // The cell at a column of a view row (a narrower line answers its last cell).
    std::optional<CharData> charData(std::int64_t col, std::int64_t row) const;
    std::optional<std::string> character(std::int64_t col, std::int64_t row) const;
    void emitLineFeed();

    // ---- Colours -------------------------------------------------------------------------------

    const Color& foregroundColor() const { return foregroundColor_; }
    void setForegroundColor(const Color& color);
    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(const Color& color);
    const std::optional<Color>& cursorColor() const { return cursorColor_; }
    void setCursorColor(const std::optional<Color>& color);
    Ansi256PaletteStrategy ansi256PaletteStrategy() const { return options_.ansi256PaletteStrategy; }
    void setAnsi256PaletteStrategy(Ansi256PaletteStrategy strategy);
    // Exactly 16 colours; any other count is ignored.
    void installPalette(std::span<const Color> colors);
    void rebuildAnsiColors(bool notify);
    const std::vector<Color>& installedColors() const { return installedColors_; }
    const std::vector<Color>& defaultAnsiColors() const { return defaultAnsiColors_; }
    const std::vector<Color>& ansiColors() const { return ansiColors_; }
    void setHostColorScheme(bool isDark);

    // ---- Shared utilities ----------------------------------------------------------------------

    // Frees the payload atoms that no cell of any live terminal of the process still uses (see
    // `sweepPayloadAtoms`). Hosts may call it whenever they like; registration calls it by
    // itself when the atom table is full.
    void releaseUnusedPayloadAtoms() { sweepPayloadAtoms(); }
    static std::vector<std::string> getEnvironmentVariables(std::optional<std::string> termName, bool trueColor);
    // Appends one value of a mouse report (already offset by the caller) in the UTF-8 encoding.
    static void appendUTF8MouseCoordinate(std::int64_t value, std::vector<std::uint8_t>& out);
    // The text after the first ';' of an OSC 8 payload; none without one.
    static std::optional<std::string> hyperlinkURI(std::string_view payload);

    bool silentLog = true;

    // ---- Dirty tracking and synchronized output ------------------------------------------------

    static constexpr double synchronizedOutputTimeoutSeconds = 1.0;

    // Marks a screen row of the active buffer (of `buffer` in the second form) as changed.
    void extendRefreshRange(std::int64_t row, bool scrolling = false);
    // In line: every print and cursor move marks its row.
    [[gnu::always_inline]] void extendRefreshRange(const Buffer& buffer, std::int64_t row, bool scrolling = false)
    {
        if (!scrolling) {
            const std::int64_t absolute = row + buffer.yDisp();
            if (absolute >= 0) {
                scrollInvariantRefreshStart_ = std::min(scrollInvariantRefreshStart_, absolute);
                scrollInvariantRefreshEnd_ = std::max(scrollInvariantRefreshEnd_, absolute);
            }
        }
        if (row >= 0) {
            refreshStart_ = std::min(refreshStart_, row);
            refreshEnd_ = std::max(refreshEnd_, row);
        }
    }
    void markRowsDirty(std::int64_t start, std::int64_t end);
    void refreshAll();
    std::optional<RowRange> dirtyRange() const;
    std::optional<RowRange> scrollInvariantDirtyRange() const;
    void clearDirtyRanges();

    // A begin whose end the same feed already holds takes neither a snapshot nor a deadline:
    // nothing draws or reads the screen until the feed returns, and by then the update is whole.
    void beginSynchronizedOutput();
    void endSynchronizedOutput();
    bool synchronizedOutputActive() const { return synchronizedOutputActive_; }
    const Buffer* synchronizedOutputBuffer() const { return synchronizedOutputBuffer_.get(); }
    Buffer* synchronizedOutputBuffer() { return synchronizedOutputBuffer_.get(); }
    bool synchronizedOutputBufferIsAlternate() const { return synchronizedOutputBufferIsAlternate_; }
    // An independent frozen copy; lines are shared copy-on-write, so it costs reference copies.
    std::unique_ptr<Buffer> snapshotBuffer(const Buffer& source) const;

    // ---- Modes and input state -------------------------------------------------------------

    bool applicationKeypad = false;
    bool applicationCursor = false;
    KeyboardModeState keyboardModeNormal;
    KeyboardModeState keyboardModeAlt;
    // xterm's modifyOtherKeys level as the program set it (CSI > 4 ; level m): from 2 on, it
    // reads modified keys that legacy bytes cannot tell apart (Shift+Return from Return) in
    // their CSI u form.
    std::int64_t modifyOtherKeys = 0;
    bool sendFocus = false;
    bool cursorHidden = false;
    bool originMode = false;
    bool marginMode = false;
    bool insertMode = false;
    bool wraparound = false;
    bool reverseWraparound = false;
    bool bracketedPasteMode = false;
    bool colorSchemeUpdatesEnabled = false;
    bool hostColorSchemeIsDark = true;
    bool cursorBlink = false;
    // Off until a host allows it: the 80/132-column switch rebuilds the screen and drops the
    // scrollback, which program output alone must not be able to do to a pane.
    bool allow80To132 = false;
    bool lineFeedMode = false;
    bool smoothScroll = false;
    bool userScrolling = false;
    std::int64_t lastBufferCol = 0;

    // ---- Character sets and attribute ----------------------------------------------------------

    std::optional<CharSets::Table> charset;
    std::array<std::optional<CharSets::Table>, 4> gCharsets;
    std::int64_t gcharset = 0;
    std::uint8_t gLevel = 0;
    Attribute curAttr = Attribute::defaultAttribute;

    void setgLevel(std::uint8_t level);
    void setgCharset(std::uint8_t slot, std::optional<CharSets::Table> table);
    // The intermediate and final byte of an SCS sequence.
    void designateCharset(std::span<const std::uint8_t> bytes);

    // ---- Other host-facing fields --------------------------------------------------------------

    KittyGraphicsState kittyGraphicsState;
    std::optional<KittyPlacementContext> kittyPlacementContext;
    CC cc;
    std::optional<std::string> hostCurrentDirectory;
    std::optional<std::string> hostCurrentDocument;
    MouseProtocolEncoding mouseProtocol = MouseProtocolEncoding::x10;
    MouseMode mouseMode() const { return mouseMode_; }
    // Every assignment tells the delegate, also when the value does not change.
    void setMouseMode(MouseMode mode);
    bool mouseShiftCapture = false;
    bool xtermTitleSetUtf = false;
    bool xtermTitleSetHex = false;
    bool xtermTitleQueryUtf = false;
    bool xtermTitleQueryHex = false;
    TerminalConformance conformance = TerminalConformance::vt500;
    std::optional<HyperLinkTracking> hyperLinkTracking;
    std::string terminalTitle;
    std::string iconTitle;
    std::vector<std::string> terminalTitleStack;
    std::vector<std::string> terminalIconStack;

    // ---- Printing and the cluster table --------------------------------------------------------

    void handlePrint(std::span<const std::uint8_t> bytes);
    // The cell code of one grapheme cluster (UTF-8); may add a cluster-table entry.
    std::int32_t codeForCharacter(std::string_view cluster);
    // The text a cell code stands for (UTF-8); " " for codes that stand for nothing.
    std::string stringForCharacterCode(std::int32_t code) const;
    std::string characterForCode(std::int32_t code) const { return stringForCharacterCode(code); }
    std::size_t clusterCount() const { return indexToCharMap_.size(); }

    CharData makeCharData(const Attribute& attribute, std::int32_t code, std::int8_t width) const
    {
        return CharData { .code = code, .width = width, .attribute = attribute };
    }
    CharData makeCharData(const Attribute& attribute, std::string_view character, std::int8_t width)
    {
        return CharData { .code = codeForCharacter(character), .width = width, .attribute = attribute };
    }
    CharData makeScalarCharData(const Attribute& attribute, char32_t scalar, std::int8_t width) const
    {
        return CharData { .code = static_cast<std::int32_t>(scalar), .width = width, .attribute = attribute };
    }
    void setCharData(CharData& cell, std::string_view character, int width) { cell.set(codeForCharacter(character), width); }
    void setCharData(CharData& cell, std::int32_t code, int width) const { cell.set(code, width); }

    // ---- Cursor motion, tabs and margins -------------------------------------------------------

    void backspace();
    void carriageReturn();
    void horizontalTab();
    void setTabStopAtCursor();
    void nextLine();
    void horizontalIndex(bool backward);
    void setLineRenderMode(BufferLine::RenderLineMode mode);
    void screenAlignmentTest();
    void cursorUp(std::int64_t count);
    void cursorDown(std::int64_t count);
    void cursorForward(std::int64_t count);
    void cursorBackward(std::int64_t count);
    void cursorNextLine(std::int64_t count);
    void cursorPrecedingLine(std::int64_t count);
    void cursorCharAbsolute(std::int64_t column);
    void cursorPositionFromParameters(std::span<const std::int64_t> parameters);
    void cursorForwardTab(std::int64_t count);
    void cursorBackwardTab(std::int64_t count);
    void charPosAbsolute(std::int64_t column);
    void hPositionRelative(std::int64_t count);
    void linePosAbsolute(std::int64_t row);
    void vPositionRelative(std::int64_t count);
    void hvPosition(std::span<const std::int64_t> parameters);
    void tabClear(std::int64_t mode);
    void clampCursor(bool limitColumn);
    void setCursor(std::int64_t col, std::int64_t row);
    void setScrollRegion(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void setLeftRightMargins(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);

    // ---- Scrolling, index and line feed --------------------------------------------------------

    void lineFeed();
    void index();
    void reverseIndex();
    // Moves the scroll region up by one line; the new bottom line's wrapped flag is the argument.
    void scroll(bool isWrapped);
    void scrollUp(std::span<const std::int64_t> parameters);
    void scrollDown(std::span<const std::int64_t> parameters);
    void shiftColumns(bool insert, std::int64_t col);

    // ---- Erasing, inserting and deleting -------------------------------------------------------

    void insertChars(std::span<const std::int64_t> parameters);
    void eraseInDisplay(std::span<const std::int64_t> parameters);
    void eraseInLine(std::span<const std::int64_t> parameters);
    void insertLines(std::span<const std::int64_t> parameters);
    void deleteLines(std::span<const std::int64_t> parameters);
    void deleteChars(std::span<const std::int64_t> parameters);
    void eraseChars(std::span<const std::int64_t> parameters);
    void repeatPrecedingCharacter(std::span<const std::int64_t> parameters);
    void deleteColumns(std::span<const std::int64_t> parameters);
    void eraseLine(std::int64_t row, bool clearImages);

    // ---- Graphic rendition ---------------------------------------------------------------------

    void setGraphicsRendition(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> separators,
        std::span<const std::uint8_t> collect);
    // The forms a redraw sends most, each a single change: a reset, a reset and one value, one
    // style or palette colour, 38/48 with 5;n or 2;r;g;b. False for any other, which
    // setGraphicsRendition then takes whole (at most a reset was made, which it makes again).
    // A leaf, so these forms save no registers.
    bool setCommonRendition(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> separators);

    // ---- Modes ---------------------------------------------------------------------------------

    void setMode(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void resetMode(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void decPrivateModeSet(std::int64_t mode, std::span<const std::uint8_t> collect);
    void decPrivateModeReset(std::int64_t mode, std::span<const std::uint8_t> collect);
    void csiP(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void requestMode(std::span<const std::int64_t> parameters, bool isPrivate);
    void saveCursor(std::span<const std::uint8_t> collect);
    void restoreCursor(std::span<const std::uint8_t> collect);

    // ---- Reports and queries -------------------------------------------------------------------

    void sendDeviceAttributes(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void deviceStatusReport(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void requestRectangleChecksum(std::span<const std::int64_t> parameters);
    void setConformanceLevel(std::span<const std::int64_t> parameters);

    // ---- Window manipulation -------------------------------------------------------------------

    // Depth of each title stack; a push onto a full stack drops its oldest entry.
    static constexpr std::size_t titleStackLimit = 10;

    void windowManipulation(std::span<const std::int64_t> parameters);

    // ---- Rectangular area operations -----------------------------------------------------------

    // Screen cells, 0-based and inclusive, top <= bottom and left <= right, inside the screen.
    struct Rectangle {
        std::int64_t top = 0;
        std::int64_t left = 0;
        std::int64_t bottom = 0;
        std::int64_t right = 0;
        friend bool operator==(const Rectangle&, const Rectangle&) = default;
    };
    // Reads top, left, bottom and right (1-based) from parameters[first] up to parameters[end - 1];
    // origin mode offsets them by the scroll region's top and the left margin. None when the
    // area is empty.
    std::optional<Rectangle> rectangleFromParameters(
        std::span<const std::int64_t> parameters, std::size_t first, std::size_t end) const;
    void eraseRectangularArea(std::span<const std::int64_t> parameters);
    void rewriteRectangleCells(std::span<const std::int64_t> parameters);
    void copyRectangularArea(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void csiX(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void csiZ(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void csiOpenBrace(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void csiCloseBrace(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);

    // ---- Mouse and focus reporting -------------------------------------------------------------

    // Reads the mouse mode: modifier bits are added only in the modes that report them.
    std::int64_t encodeButtonFlags(std::int64_t button, bool release, bool shift, bool meta, bool control) const;
    void sendEvent(std::int64_t buttonFlags, std::int64_t x, std::int64_t y);
    void sendMotion(std::int64_t buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX, std::int64_t pixelY);
    void sendMouseEvent(std::int64_t buttonFlags, std::int64_t x, std::int64_t y, std::int64_t pixelX, std::int64_t pixelY);
    void reportFocus(bool focused);

    // ---- Soft reset, cursor style and keyboard flags -------------------------------------------

    void softReset();
    void performSoftReset() { softReset(); }
    void csiQ(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    void setCursorStyle(CursorStyle style);
    // True when the sequence was a keyboard-protocol command (and was handled).
    bool handleKittyKeyboardCommand(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect);
    // xterm's key modifier options: CSI > resource ; value m sets one, CSI > resource n turns it off.
    void setKeyModifierOption(std::span<const std::int64_t> parameters);
    void disableKeyModifierOption(std::span<const std::int64_t> parameters);

    // ---- Operating system commands -------------------------------------------------------------

    void setTitle(std::string title);
    void setIconTitle(std::string title);
    void oscSetCurrentDocument(std::span<const std::uint8_t> data);
    void oscSetCurrentDirectory(std::span<const std::uint8_t> data);
    std::optional<ProgressReport> parseProgressReport(std::span<const std::uint8_t> data);
    void oscNotification(std::span<const std::uint8_t> data);
    void oscClipboard(std::span<const std::uint8_t> data);
    void oscPromptMark(std::span<const std::uint8_t> data);
    void oscNotify(std::span<const std::uint8_t> data);
    void oscInlineImage(std::span<const std::uint8_t> data);

    // ---- Colour commands -----------------------------------------------------------------------

    void oscSetPalette(std::span<const std::uint8_t> data);
    void oscResetPalette(std::span<const std::uint8_t> data);
    // firstColor: 0 foreground, 1 background, 2 cursor (OSC 10, 11, 12).
    void oscDynamicColors(std::span<const std::uint8_t> data, std::int64_t firstColor);
    void resetAnsiColors();

    // ---- Reports, operating system commands and colour commands: additions --------------------

    // The handler of one status-string request (DCS $ q … ST); defined in TerminalDECRQSS.h.
    class DECRQSS;
    // Absolute rows of the active buffer whose line carries a prompt mark, ascending.
    std::vector<std::int64_t> promptMarkRows() const;
    // View rows r (0 ≤ r < rows) whose line carries a prompt mark, ascending.
    std::vector<std::int64_t> visiblePromptMarkRows() const;

    // ---- Buffer text, hyperlinks and link detection ----------------------------------------------

    // The whole text of a buffer in a text encoding (an ICU converter name such as "UTF-8" or
    // "US-ASCII"), one line per row of the ring, each ended by a line feed.
    struct BufferTextExport {
        std::vector<std::uint8_t> data;
        // Rows the encoding cannot represent: written with "?" in place of what it lacks, and
        // logged. Empty when the export is exact.
        std::vector<std::int64_t> unconvertibleRows;
    };
    enum class TextExportError : std::uint8_t { unknownEncoding };
    std::expected<BufferTextExport, TextExportError> textOfBuffer(BufferKind kind, std::string_view encoding = "UTF-8") const;
    // The text between two positions of the active buffer (half open in columns; either order).
    std::string bufferText(Position from, Position to) const;
    // The same over the displayed buffer (the synchronized-output snapshot while one is held).
    std::string textInRange(Position start, Position end) const;
    // Columns from..to-1 of a line, untrimmed: empty cells as spaces, spacers skipped.
    std::string textOfLine(const BufferLine& line, std::int64_t from, std::int64_t to) const;
    // Columns from..to-1 (to -1: the whole row) of a row up to its trimmed length.
    std::string rowText(const Buffer& buffer, std::int64_t row, std::int64_t from, std::int64_t to) const;
    // The range's rows gathered into logical lines, joined where rows wrapped.
    std::vector<std::shared_ptr<Line>> logicalLines(std::int64_t startCol, std::int64_t startRow, std::int64_t endCol,
        std::int64_t endRow, const Buffer& buffer) const;

    using LinkMatch = Marrowick::LinkMatch;
    using LinkLookupLocation = Marrowick::LinkLookupLocation;
    using LinkLookupMode = Marrowick::LinkLookupMode;

    // OSC 8: opens a link, or with the payload ";" ends the open one and marks its cells.
    void oscHyperlink(std::span<const std::uint8_t> data);
    // The link at a position of the displayed buffer.
    std::optional<LinkMatch> linkMatch(const LinkLookupLocation& location, LinkLookupMode mode) const;
    std::optional<std::string> linkAt(const LinkLookupLocation& location, LinkLookupMode mode) const;
    std::optional<Position> clampToBuffer(const LinkLookupLocation& location, const Buffer& buffer) const;
    std::optional<LinkMatch> explicitLink(std::int64_t col, std::int64_t row, const Buffer& buffer) const;
    std::optional<LinkMatch> implicitLink(std::int64_t col, std::int64_t row, const Buffer& buffer) const;
    std::optional<std::uint16_t> payloadAtom(std::int64_t col, std::int64_t row, const Buffer& buffer) const;
    std::optional<ImplicitLinkContext> implicitLinkContext(std::int64_t col, std::int64_t row, const Buffer& buffer) const;
    std::optional<RowRange> softWrappedSpan(std::int64_t row, const Buffer& buffer) const;
    bool isLinkContinuationRow(std::int64_t row, std::int64_t firstRow, const Buffer& buffer) const;
    bool isSoftWrapped(std::int64_t upperRow, std::int64_t lowerRow, const Buffer& buffer) const;
    std::optional<RowContentEdges> rowContentEdges(std::int64_t row, const Buffer& buffer) const;
    bool linkCrossesRowBreak(std::int64_t upperRow, std::int64_t lowerRow, std::int64_t lastColumn,
        std::int64_t firstColumn, const Buffer& buffer) const;

    // Frees every payload atom that no cell of any live terminal shows (both screens, the
    // scrollback and synchronized-output snapshots); freed codes may be issued again. Returns
    // the number of payloads freed.
    static std::int64_t sweepPayloadAtoms();
    // Registers a payload; when the atom table is full, sweeps once and tries again.
    static std::optional<TinyAtom> registerPayloadAtom(std::string payload);

    // ---- Images --------------------------------------------------------------------------------

    // Drops every line image of both buffers and the whole kitty image store (its id counters
    // and a pending transmission stay) and marks the scroll region dirty.
    void clearAllImages();
    // The kitty cells of `buffer`, the records made on that screen (`alternate`), then every
    // image nothing refers to any more.
    void clearKittyPlacements(Buffer& buffer, bool alternate);

    // Line images: stripes of placed pictures held by buffer lines. Their bytes stay within
    // `imageBudgetBytes()`; past it the oldest lines' images go first.
    std::int64_t imageBudgetBytes() const;
    // Attaches one stripe per row from the cursor down, feeding a line after each (3.103's
    // placement loop), records the kitty placement of the current context, and moves the
    // cursor as the context asks. `makeStripe(i)` may give none: that row gets no stripe and
    // no line feed.
    void attachImageRows(std::int64_t rows, std::int64_t cols,
        const std::function<std::shared_ptr<KittyPlacementImage>(std::int64_t row)>& makeStripe);
    void enforceLineImageBudget();

    // ---- Kitty graphics protocol ---------------------------------------------------------------

    // Where file and shared-memory transmissions are read; the system's unless a host or a test
    // sets another (not owned).
    KittyMediaAccess* kittyMediaAccess;

    void handleKittyGraphicsCommand(std::span<const std::uint8_t> body);
    void executeKittyGraphicsCommand(const KittyGraphicsControl& control, std::span<const std::uint8_t> payload);
    void kittyTransmit(const KittyGraphicsControl& control, std::span<const std::uint8_t> payload, bool display);
    void kittyPut(const KittyGraphicsControl& control);
    void kittyDelete(const KittyGraphicsControl& control);
    // False when the image is refused: alone larger than the whole budget (nothing is evicted
    // then), or given up at once because everything else is still shown.
    bool kittyStoreImage(KittyGraphicsPayload payload, std::uint32_t id, std::optional<std::uint32_t> number);
    // Marks the image most recently used.
    const KittyGraphicsImage* kittyImage(std::uint32_t id);
    void enforceKittyImageCacheLimit();
    std::int64_t kittyImageCacheLimit() const;
    void sendKittyOK(std::optional<std::uint32_t> id, std::optional<std::uint32_t> number, std::optional<std::uint32_t> placementId);
    void sendKittyError(const KittyGraphicsControl& control, std::string_view message);
    // The image data of a transmit command by its medium, or the error message to reply.
    std::expected<KittyGraphicsPayload, std::string> kittyDecodeTransmission(
        const KittyGraphicsControl& control, std::span<const std::uint8_t> payload);
    std::optional<KittyGraphicsPayload> kittyDecodeDirectPayload(
        const KittyGraphicsControl& control, std::span<const std::uint8_t> payload);
    std::expected<KittyGraphicsPayload, std::string> kittyReadFileTransmission(
        const KittyGraphicsControl& control, std::span<const std::uint8_t> payload, bool temporary);
    std::expected<KittyGraphicsPayload, std::string> kittyReadSharedMemoryTransmission(
        const KittyGraphicsControl& control, std::span<const std::uint8_t> payload);
    // Whole path components under /tmp, /dev/shm or the user's temporary directory.
    bool kittyIsAllowedTemporaryPath(const std::string& resolvedPath);

    // Placements.
    struct KittyParent {
        std::optional<std::int64_t> column;
        std::optional<std::int64_t> row;
        bool hasParent = false;
        std::optional<std::string> error;
    };
    struct KittyPosition {
        std::int64_t row = 0;
        std::int64_t column = 0;
        friend bool operator==(const KittyPosition&, const KittyPosition&) = default;
    };
    using KittyPositions = std::unordered_map<KittyPlacementKey, KittyPosition>;
    using KittyCellPredicate = std::function<bool(const KittyPlacementImage&)>;

    bool placeKittyImage(const KittyGraphicsPayload& payload, const KittyGraphicsControl& control,
        std::optional<std::uint32_t> imageId, std::optional<std::uint32_t> imageNumber);
    void removeKittyPlacement(std::uint32_t imageId, std::uint32_t placementId);
    KittyParent resolveKittyParent(const KittyGraphicsControl& control);
    KittyPositions kittyPlacementPositions(const Buffer& buffer) const;
    std::optional<KittyPosition> resolveKittyPlacementPosition(const KittyPlacementKey& key, const KittyPositions& positions,
        KittyPositions& memo, std::unordered_set<KittyPlacementKey>& visiting) const;
    // After every scroll up while the buffer holds images: records follow their cells and
    // children follow their parents.
    void syncKittyPlacementsAfterScroll();
    void moveKittyCells(Buffer& buffer, const KittyPlacementKey& key, std::int64_t rowDelta, std::int64_t row, std::int64_t column);
    // Takes the kitty cells that match out of lines first…last of `buffer`; returns their keys.
    std::unordered_set<KittyPlacementKey> removeKittyCells(
        Buffer& buffer, std::int64_t first, std::int64_t last, const KittyCellPredicate& matching);

    // Deletion.
    void deleteVisibleKittyPlacements();
    void deleteKittyPlacements(std::uint32_t imageId, std::optional<std::uint32_t> placementId);
    void deleteKittyPlacementsAtCell(std::int64_t column, std::int64_t row, std::optional<std::int64_t> zIndex);
    void deleteKittyPlacementsInColumn(std::int64_t column);
    void deleteKittyPlacementsInRow(std::int64_t row);
    void deleteKittyPlacementsWithZIndex(std::int64_t zIndex);
    void deleteKittyPlacementsInIdRange(std::uint32_t from, std::uint32_t through);
    std::unordered_set<KittyPlacementKey> removeKittyPlacementRecords(const std::function<bool(const KittyPlacementRecord&)>& matching);
    void removeKittyCellsForKeys(const std::unordered_set<KittyPlacementKey>& keys);
    std::unordered_set<std::uint32_t> referencedKittyImageIds() const;
    void freeUnreferencedKittyImages();

    // ---- The parser's handler ------------------------------------------------------------------

    void print(std::span<const std::uint8_t> text) override { handlePrint(text); }
    void printStateReset() override { readingBuffer_.putbackCount = 0; }
    void dispatchExecute(std::uint8_t code) override;
    void dispatchEsc(std::span<const std::uint8_t> collect, std::uint8_t final) override;
    // A colour change is most of what a redraw sends: it goes straight to the rendition, in the
    // parser's own loop, and everything else to the table.
    void dispatchCsi(std::uint8_t final, std::span<const std::int64_t> parameters,
        std::span<const std::uint8_t> separators, std::span<const std::uint8_t> collect) override
    {
        if (final == 'm' && collect.empty()) [[likely]] {
            if (!setCommonRendition(parameters, separators))
                setGraphicsRendition(parameters, separators, collect);
        } else
            dispatchCsiByTable(final, parameters, separators, collect);
    }
    void dispatchCsiByTable(std::uint8_t final, std::span<const std::int64_t> parameters,
        std::span<const std::uint8_t> separators, std::span<const std::uint8_t> collect);
    void dispatchOsc(std::int64_t number, std::span<const std::uint8_t> data) override;
    void handleKittyGraphics(std::span<const std::uint8_t> data) override { handleKittyGraphicsCommand(data); }
    void dispatchApc(std::uint8_t command, std::span<const std::uint8_t> data) override;
    std::unique_ptr<DcsHandler> makeSixelDcsHandler() override;
    std::unique_ptr<DcsHandler> makeDecrqssHandler() override;
    ParsingState handleError(ParsingState state) override;

    // Reporters of what no handler takes (one "Info: " line each while `silentLog` is false).
    void csiHandlerFallback(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect, std::uint8_t final);
    void escHandlerFallback(std::span<const std::uint8_t> collect, std::uint8_t final);
    void oscHandlerFallback(std::int64_t number, std::span<const std::uint8_t> data);
    void apcHandlerFallback(std::uint8_t command, std::span<const std::uint8_t> data);
    // Writes "Info: " and the message while `silentLog` is false.
    void log(std::string_view message) const;

private:
    // Bytes of a UTF-8 sequence cut off at the end of a print run, completed by the next run.
    struct ReadingBuffer {
        std::array<std::uint8_t, 3> putbackBuffer {};
        std::size_t putbackCount = 0;
    };

    // Where the last printed character went, so a following mark can join it, and whether that
    // cell's text ends in U+200D (only then may an ordinary scalar join it). The cell's code and
    // width tell, once other edits have touched the row, whether it still holds that character.
    struct LastPrinted {
        const BufferLine* line = nullptr;
        std::uint64_t generation = 0;
        bool endsWithJoiner = false;
        std::int32_t code = 0;
        std::int8_t width = 0;
    };

    // Buffer text, hyperlinks and link detection.
    static std::vector<Terminal*>& liveTerminals();
    void collectPayloadAtoms(std::vector<bool>& used) const;

    void installScrollHandler(Buffer& buffer);
    // Moves the deadline to a second from now; the one pending task moves on with it.
    void armSynchronizedOutputTimeout();
    void scheduleSynchronizedOutputTimeout(double seconds);
    void cancelSynchronizedOutputTimeout();
    // The frozen copy of the active buffer, made in the copy the last update left when it fits.
    void takeSynchronizedOutputSnapshot();
    // Lets go of the snapshot: its buffer is kept for the next update, and the lines only it held
    // go back to the buffer it copied.
    void releaseSynchronizedOutputSnapshot();
    // Whether the bytes of this feed still to be parsed end synchronized output.
    bool synchronizedOutputEndsInThisFeed();
    std::int64_t rightLimit() const;

    // Printing helpers (TerminalPrint.cpp).
    // Everything `handlePrint` does not finish on its fast path for plain ASCII.
    void printText(std::span<const std::uint8_t> bytes);
    void printScalar(char32_t scalar, int width);
    void printByte(std::uint8_t byte);
    void insertNewCell(std::int32_t code, int width);
    // The code of a one-scalar cell.
    std::int32_t codeForScalar(char32_t scalar);
    void rememberLastPrinted();
    // Records the cell printed last: column `col` of `line`, or the buffer's stored column.
    void notePrinted(const BufferLine& line, bool joiner);
    void notePrinted(const BufferLine& line, std::int64_t col, bool joiner);
    // Hands the writer's cursor back and records its last cell as the cell printed last.
    void noteWritten(BufferWriter& writer);
    bool tryJoin(char32_t scalar, int width);
    // What joining a scalar to a cell of that code gives.
    JoinCache::Outcome joinOutcome(std::int32_t code, char32_t scalar);
    // A pair the cache does not know yet: segmentation and the cluster table.
    JoinCache::Outcome workOutJoin(std::int32_t code, char32_t scalar);
    // Stores `stored` with the joined code at `col` of `line`, widened or narrowed as `scalar`
    // asks, and records it as the cell printed last; returns the cursor column, `x` before.
    std::int64_t storeJoined(BufferLine& line, std::int64_t col, CharData stored, std::int32_t code, char32_t scalar, std::int64_t x);
    std::optional<std::int64_t> joinColumn() const;

    CharData eraseCell() const;
    void prepareBlankLine(bool isWrapped);
    void copyRowColumns(std::int64_t fromRow, std::int64_t toRow, std::int64_t left, std::int64_t right);
    void clearRowColumns(std::int64_t row, std::int64_t left, std::int64_t right, const CharData& fill, bool resetFlags);
    void logSplitState(std::string_view message) const;

    // Erasing and editing, rectangles and window manipulation.
    template <typename Change>
    void rewriteRectangle(const Rectangle& area, Change&& change);
    void fillRectangularArea(std::span<const std::int64_t> parameters);
    void insertColumns(std::span<const std::int64_t> parameters);
    void pushTitle(std::vector<std::string>& stack, const std::string& title);
    void restoreWindowTitle();
    void restoreIconTitle();
    void answerSizeReport(WindowManipulationCommand::Kind kind);

    TerminalDelegate* tdel_ = nullptr;
    MainLoopScheduler* scheduler_ = nullptr;
    TerminalOptions options_;
    // The limit the host set: kept apart from options_.scrollback, which stores none as 0, so a
    // reset rebuilds the buffer with the limit itself.
    std::optional<std::int64_t> scrollbackLimit_;
    std::int64_t cols_ = 80;
    std::int64_t rows_ = 25;
    std::int64_t tabStopWidth_ = 8;

    std::unique_ptr<Parser> parser_;
    std::vector<std::unique_ptr<Parser>> retiredParsers_;
    int feedDepth_ = 0;
    // A scroll happened during the current feed: the delegate hears `scrolled` when it ends.
    bool scrollReportPending_ = false;

    std::unique_ptr<Buffer> normalBuffer_;
    std::unique_ptr<Buffer> altBuffer_;
    Buffer* buffer_ = nullptr;
    std::shared_ptr<BufferLine> blankLine_;

    bool synchronizedOutputActive_ = false;
    std::unique_ptr<Buffer> synchronizedOutputBuffer_;
    bool synchronizedOutputBufferIsAlternate_ = false;
    // One task at a time: a begin while it is pending only moves the deadline, which the task
    // checks when it fires (an update ending does not cancel it either), so a program that
    // sends update after update arms about one timer a second instead of one an update.
    std::unique_ptr<MainLoopScheduler::Task> synchronizedOutputTimeoutItem_;
    // On the scheduler's clock.
    double synchronizedOutputDeadline_ = 0;
    // The buffer the snapshot was taken of, and the snapshot buffer the last update left.
    Buffer* synchronizedOutputSource_ = nullptr;
    std::unique_ptr<Buffer> spareSynchronizedOutputBuffer_;
    // Synchronized output is on without its snapshot and deadline, its end being due later in
    // the same feed; should the feed end first, both are taken then.
    bool synchronizedOutputDeferred_ = false;
    // The end of the slice in which a look ahead found no end of synchronized output, so later
    // begins in that slice need not look again (a slice's tail holds no end its longer tail does not).
    const std::uint8_t* noSynchronizedOutputEndBefore_ = nullptr;
    // Lets a scheduled task find out that its terminal is gone.
    std::shared_ptr<Terminal*> self_;

    std::int64_t refreshStart_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t refreshEnd_ = -1;
    std::int64_t scrollInvariantRefreshStart_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t scrollInvariantRefreshEnd_ = -1;

    // Cluster table: NFC form → code, and code − first cluster code → the first spelling seen.
    std::unordered_map<std::string, std::int32_t> charToIndexMap_;
    std::vector<std::string> indexToCharMap_;
    JoinCache joinCache_;
    std::int32_t lastCharIndex_ = CharData::firstClusterCode;
    ReadingBuffer readingBuffer_;
    LastPrinted lastPrinted_;

    std::vector<Color> installedColors_;
    std::vector<Color> defaultAnsiColors_;
    std::vector<Color> ansiColors_;
    Color foregroundColor_ = Color::defaultForeground;
    Color backgroundColor_ = Color::defaultBackground;
    std::optional<Color> cursorColor_;
    bool settingFgColor_ = false;
    bool settingBgColor_ = false;
    bool settingCursorColor_ = false;

    MouseMode mouseMode_ = MouseMode::off;

    // ---- Graphic rendition, modes, mouse and keyboard flags ------------------------------------
public:
    // The colour of an SGR 38/48/58 form read from the parameter at `start` (the colour-space
    // selector) and how many parameters it took; no colour when they give none.
    struct ExtendedColor {
        std::optional<Attribute::Color> color;
        std::int64_t consumed = 0;
    };
    static ExtendedColor parseExtendedColor(std::size_t start, bool colonForm, std::span<const std::int64_t> parameters,
        std::span<const std::uint8_t> separators);

    // A few diagnostic lines (an unknown SGR attribute, a locator request) are written whatever
    // `silentLog` says, so program output could flood the log with them. A terminal writes at
    // most this many such lines in any window of one second (the window opens with the first
    // line); the rest are counted and one summary line says how many were dropped when the
    // window closes.
    static constexpr int unconditionalLinesPerWindow = 5;
    static constexpr double unconditionalWindowSeconds = 1.0;

private:
    std::int64_t modeReportValue(std::int64_t mode, bool isPrivate) const;
    void setInsertModeEverywhere(bool on);
    void setMarginModeEverywhere(bool on);
    void setWraparoundEverywhere(bool on);
    void enterAlternateScreen();
    void leaveAlternateScreen(bool clearAlternate, bool restoreSavedCursor);
    void switchColumns(std::int64_t columns);
    KeyboardModeState& activeKeyboardMode();
    void logUnconditionally(const std::string& line);
    void closeUnconditionalLogWindow();

    bool unconditionalWindowOpen_ = false;
    int unconditionalLinesInWindow_ = 0;
    std::int64_t unconditionalLinesDropped_ = 0;
    // Without a scheduler the window is measured on the steady clock instead.
    std::chrono::steady_clock::time_point unconditionalWindowStart_;
    std::unique_ptr<MainLoopScheduler::Task> unconditionalWindowTask_;
};

extern template class BasicEscapeSequenceParser<Terminal>;

} // namespace Marrowick
