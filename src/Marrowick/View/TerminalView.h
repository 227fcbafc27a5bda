#pragma once

#include "Marrowick/Core/Attribute.h"
#include "Marrowick/Core/Color.h"
#include "Marrowick/Core/CursorStyle.h"
#include "Marrowick/Core/MainLoopScheduler.h"
#include "Marrowick/Core/Position.h"
#include "Marrowick/Core/ProgressReport.h"
#include "Marrowick/Core/SearchOptions.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/TerminalDelegate.h"
#include "Marrowick/View/CellGlyphCache.h"
#include "Marrowick/View/LegacyKeyEncoder.h"
#include "Marrowick/View/LinkHighlightMode.h"
#include "Marrowick/View/LinkReporting.h"
#include "Marrowick/View/MarkedText.h"
#include "Marrowick/View/RowTextLayout.h"
#include "Marrowick/View/TextAttributes.h"
#include "Marrowick/View/UnderlinePatterns.h"

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class QAction;
class QInputMethodEvent;
class QKeyEvent;
class QLabel;
class QMouseEvent;
class QWheelEvent;
class QPainter;

namespace Marrowick {

class CaretView;
class MarkedTextOverlay;
class TerminalViewDelegate;
class TolvaMinimalScroller;
// Services and views that come with selection, search, the find bar, the debug overlay and the
// progress bar; the view holds them once they exist.
class SelectionService;
class SearchService;
class TerminalFindBarView;
class TerminalDebugView;
class TerminalProgressBarView;

// The clock and timers a terminal view and its terminal use. Defaults: a QTimer scheduler on
// the view's thread and the monotonic clock. Tests pass a manual pair.
struct TerminalViewTiming {
    MainLoopScheduler* scheduler = nullptr; // not owned; must outlive the view
    std::function<std::uint64_t()> uptimeNanoseconds;
};

// A widget that shows one Terminal and draws it with QPainter: it owns the terminal (created by
// its set-up), is the terminal's delegate, sizes the terminal from its own size and font,
// coalesces redraws, keeps the caret on the cursor cell, and forwards what only its client can
// decide to a TerminalViewDelegate.
//
// Coordinates are Qt's, y down: view row r of the shown buffer has its top edge at
// (r - yDisp) x cell height, column c its left edge at c x cell width. Sizes are
// device-independent pixels; cell sizes are whole device pixels.
//
// Everything runs on the GUI thread.
class TerminalView : public QWidget, public TerminalDelegate {
    Q_OBJECT
public:
    // The four fonts the view draws with; bold and italic are derived from `normal` only.
    struct FontSet {
        QFont normal;
        QFont bold;
        QFont italic;
        QFont boldItalic;

        static FontSet derivedFrom(const QFont& normal);
    };

    // What the cell size is computed from, in device-independent pixels.
    struct FontMetrics {
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double advance = 0; // of "W"
        static FontMetrics of(const QFont& font);
    };

    struct ScrollWheelDiagnostics {
        std::int64_t arrowKeysSent = 0;
        std::int64_t linesScrolled = 0;
        std::int64_t wheelReportsSent = 0;
        double accumulatedRemainder = 0;
        friend bool operator==(const ScrollWheelDiagnostics&, const ScrollWheelDiagnostics&) = default;
    };

    // The resolved look of a run of cells: what the attribute caches hold.
    using TextAttributes = Marrowick::TextAttributes;

    enum class ScrollerStyle : std::uint8_t { legacy = 0, overlay = 1 };

    // What the progress bar shows: a report's state and the value picked for it.
    struct ProgressBarState {
        ProgressReport::State state = ProgressReport::State::remove;
        std::optional<std::uint8_t> progress;
        friend bool operator==(const ProgressBarState&, const ProgressBarState&) = default;
    };

    using Timing = TerminalViewTiming;

    // Least time between two reflows while the user drags the size (seconds).
    static double liveResizeReflowInterval;
    // A burst of resize events counts as one live resize that ends this long after the last.
    static constexpr double liveResizeSettleSeconds = 0.15;
    static constexpr std::uint64_t displayUpdateDelayNs = 16'670'000;
    static constexpr double progressReportTimeoutSeconds = 15;
    // Largest clipboard text a program may set (OSC 52), in bytes.
    static constexpr std::size_t clipboardWriteLimit = 1024 * 1024;
    // Width the scroller takes at the right edge (both styles).
    static constexpr double scrollerWidth = 15;

    // Reflow throttling during a live resize; read once from
    // "MARROWICK_LIVE_RESIZE_REFLOW_THROTTLE".
    static bool liveResizeReflowThrottle();
    // A throttle switch is on unless its variable is exactly "0", "false" or "FALSE".
    static bool throttleSwitchValue(const char* value);

    // The cell size for font metrics, a line-spacing factor and a device-pixel ratio: line height
    // ceil((ascent + descent + leading) x spacing) and the advance, each rounded up to whole
    // device pixels; at least 1 x 1, at most 8192 high.
    static QSizeF computeCellDimension(const FontMetrics& metrics, double lineSpacing, double scale);
    static FontSet defaultFontSetValue();

    // Colour conversions between terminal colours (16-bit channels) and Qt colours (sRGB).
    static QColor terminalColor(const Color& color);
    static Color asTerminalColor(const QColor& color);

    // `frame` is the view's initial geometry; the terminal's size comes from it (a zero frame
    // gives the smallest terminal, which the first real size replaces). Without a font the view
    // uses JetBrains Mono at 13 pixels.
    explicit TerminalView(const QRect& frame = {}, std::optional<QFont> font = std::nullopt, QWidget* parent = nullptr,
        Timing timing = {});
    ~TerminalView() override;

    // ---- The terminal and the client -----------------------------------------------------------

    Terminal& getTerminal() { return *terminal_; }
    const Terminal& getTerminal() const { return *terminal_; }
    Terminal* terminal() const { return terminal_.get(); }
    // Replaces the terminal object; nothing else is rewired.
    void setTerminal(std::unique_ptr<Terminal> terminal) { terminal_ = std::move(terminal); }
    TerminalViewDelegate* terminalDelegate() const { return terminalDelegate_; }
    void setTerminalDelegate(TerminalViewDelegate* delegate) { terminalDelegate_ = delegate; }
    MainLoopScheduler& scheduler() const { return *scheduler_; }

    // ---- Fonts and cell metrics ----------------------------------------------------------------

    // Shadows QWidget::font: the terminal's normal font.
    const QFont& font() const { return fontSet_.normal; }
    // New font set from the font, new cell size, terminal resized to fit; an active selection is
    // dropped. The program's modes and screen state are kept.
    void setFont(const QFont& font);
    const FontSet& fontSet() const { return fontSet_; }
    virtual bool fontSmoothing() const { return fontSmoothing_; }
    // Stores only; the next draw reads it.
    virtual void setFontSmoothing(bool smoothing) { fontSmoothing_ = smoothing; }
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing);
    const std::optional<QSizeF>& cellDimension() const { return cellDimension_; }
    // The cell size for the current fonts, spacing and scale; stores nothing.
    virtual QSizeF computeFontDimensions() const;
    void resetCaches();
    // The font-change pass.
    void applyFontMetrics();
    // The set-up pass: creates the terminal (or reconfigures it), the caret and the cell size.
    void setupOptions(double width, double height);
    // The frame-change pass; true when the terminal was resized.
    bool resizeTerminalToFrame(const QSize& size);
    QRect caretFrame() const;
    // The font set of JetBrains Mono at 13 pixels, without recomputing metrics.
    void defaultFontSet();

    // Device pixels per unit: the window's ratio, else the primary screen's, else 1.
    double backingScaleFactor() const;
    // The window's device-pixel ratio; none while the view is in no window.
    virtual std::optional<double> windowScaleFactor() const;

    // ---- Output, input bytes and display ---------------------------------------------------------

    void feed(std::span<const std::uint8_t> bytes);
    void feed(std::string_view text);
    // Bytes for the program: the cursor is scrolled into view, then the client gets them.
    void send(std::span<const std::uint8_t> bytes);
    void send(const std::vector<std::uint8_t>& data) { send(std::span<const std::uint8_t>(data)); }
    void send(std::string_view text);
    void sendCursorUp();
    void sendCursorDown();
    void sendCursorLeft();
    void sendCursorRight();

    void scheduleDisplayUpdate();
    void updateDisplay();
    void performDisplayUpdate();
    void updateCaretView();
    bool pendingDisplay() const { return pendingDisplay_; }
    // Buffer rows changed since the last paint; display updates add to it, painting empties it.
    const std::optional<Terminal::RowRange>& dirtyRowRange() const { return dirtyRowRange_; }

    // ---- Scrolling -------------------------------------------------------------------------------

    using QWidget::scroll;
    void scrollTo(std::int64_t row);
    void scrollUp(std::int64_t lines);
    void scrollDown(std::int64_t lines);
    void pageUp();
    void pageDown();
    // A position from 0 (oldest line) to 1 (live screen).
    void scroll(double toPosition);
    bool canScroll() const;
    double scrollThumbSize() const;
    double scrollPosition() const;
    void changeScrollback(std::optional<std::int64_t> lines);
    bool userScrolling() const { return userScrolling_; }
    void ensureCursorVisible();

    // ---- Synchronized output ---------------------------------------------------------------------

    bool inSyncSequence() const { return inSyncSequence_; }
    std::int64_t syncSequenceSettleMs() const { return syncSequenceSettleMs_; }
    void setSyncSequenceSettleMs(std::int64_t ms) { syncSequenceSettleMs_ = ms; }
    bool hasPendingSyncFlush() const { return syncEndRenderTimer_ != nullptr; }

    // ---- Properties ------------------------------------------------------------------------------

    QColor nativeForegroundColor() const;
    void setNativeForegroundColor(const QColor& color);
    QColor nativeBackgroundColor() const;
    void setNativeBackgroundColor(const QColor& color);
    // The desktop palette's text and base colours.
    void installDefaultColors();
    bool useBrightColors() const { return useBrightColors_; }
    void setUseBrightColors(bool use) { useBrightColors_ = use; }
    bool customBlockGlyphs() const { return customBlockGlyphs_; }
    void setCustomBlockGlyphs(bool custom);
    bool antiAliasCustomBlockGlyphs() const { return antiAliasCustomBlockGlyphs_; }
    void setAntiAliasCustomBlockGlyphs(bool antiAlias);
    QColor caretColor() const;
    void setCaretColor(const QColor& color);
    std::optional<QColor> caretTextColor() const;
    void setCaretTextColor(const std::optional<QColor>& color);
    bool caretViewTracksFocus() const;
    void setCaretViewTracksFocus(bool tracks);
    CaretView* caretView() const { return caretView_; }
    QColor selectedTextBackgroundColor() const { return selectedTextBackgroundColor_; }
    void setSelectedTextBackgroundColor(const QColor& color) { selectedTextBackgroundColor_ = color; }
    ScrollerStyle scrollerStyle() const { return scrollerStyle_; }
    void setScrollerStyle(ScrollerStyle style);
    std::optional<QColor> scrollerKnobColor() const { return scrollerKnobColor_; }
    void setScrollerKnobColor(const std::optional<QColor>& color);
    TolvaMinimalScroller* scroller() const { return scroller_; }
    double mouseScrollMultiplier() const { return mouseScrollMultiplier_; }
    void setMouseScrollMultiplier(double value) { mouseScrollMultiplier_ = value; }
    double trackpadScrollMultiplier() const { return trackpadScrollMultiplier_; }
    void setTrackpadScrollMultiplier(double value) { trackpadScrollMultiplier_ = value; }
    double momentumScrollDamping() const { return momentumScrollDamping_; }
    void setMomentumScrollDamping(double value) { momentumScrollDamping_ = value; }
    const ScrollWheelDiagnostics& scrollWheelDiagnostics() const { return scrollWheelDiagnostics_; }
    bool allowMouseReporting() const { return allowMouseReporting_; }
    void setAllowMouseReporting(bool allow) { allowMouseReporting_ = allow; }
    LinkReporting linkReporting() const { return linkReporting_; }
    void setLinkReporting(LinkReporting reporting) { linkReporting_ = reporting; }
    LinkHighlightMode linkHighlightMode() const { return linkHighlightMode_; }
    void setLinkHighlightMode(LinkHighlightMode mode);
    bool prefersArrowCursor() const { return prefersArrowCursor_; }
    void setPrefersArrowCursor(bool prefers);
    bool optionAsMetaKey() const { return optionAsMetaKey_; }
    void setOptionAsMetaKey(bool option) { optionAsMetaKey_ = option; }
    bool backspaceSendsControlH() const { return backspaceSendsControlH_; }
    void setBackspaceSendsControlH(bool controlH) { backspaceSendsControlH_ = controlH; }
    // Shadows QWidget::hasFocus: the focus flag, and only while the window is active (or the
    // view is in no window).
    bool hasFocus() const;
    void setHasFocus(bool focused);
    bool notifyUpdateChanges() const { return notifyUpdateChanges_; }
    void setNotifyUpdateChanges(bool notify) { notifyUpdateChanges_ = notify; }
    bool disableFullRedrawOnAnyChanges() const { return disableFullRedrawOnAnyChanges_; }
    void setDisableFullRedrawOnAnyChanges(bool disable) { disableFullRedrawOnAnyChanges_ = disable; }
    // A program may read the clipboard (OSC 52 query) only while this is on; off by default.
    bool allowClipboardRead() const { return allowClipboardRead_; }
    void setAllowClipboardRead(bool allow) { allowClipboardRead_ = allow; }
    using NotificationHandler = std::function<void(const std::string& title, const std::string& body)>;
    const NotificationHandler& onTerminalNotification() const { return onTerminalNotification_; }
    void setOnTerminalNotification(NotificationHandler handler) { onTerminalNotification_ = std::move(handler); }

    // ---- Scroller, size and progress -------------------------------------------------------------

    void setupScroller();
    void refreshScroller();
    // What a click on a scroller part does (see TolvaMinimalScroller::Part).
    void scrollerActivated();
    // The size that holds the terminal exactly, scroller included.
    QRect computeOptimalFrame() const;
    void showProgressReport(const ProgressReport& report);
    void clearProgressReport();
    const ProgressBarState& progressBarState() const { return progressBarState_; }
    std::optional<std::uint8_t> lastProgressValue() const { return lastProgressValue_; }
    bool progressReportTimerActive() const { return progressReportTimer_ != nullptr; }

    // ---- Live resize -----------------------------------------------------------------------------

    bool inLiveResize() const { return inLiveResize_; }
    void viewDidEndLiveResize();

    // ---- TerminalDelegate ------------------------------------------------------------------------

    void showCursor(Terminal& source) override;
    void hideCursor(Terminal& source) override;
    void setTerminalTitle(Terminal& source, const std::string& title) override;
    void setTerminalIconTitle(Terminal& source, const std::string& title) override;
    std::optional<std::vector<std::uint8_t>> windowCommand(Terminal& source, const WindowManipulationCommand& command) override;
    void sizeChanged(Terminal& source) override;
    void send(Terminal& source, std::span<const std::uint8_t> data) override;
    void scrolled(Terminal& source, std::int64_t yDisp) override;
    void linefeed(Terminal& source) override;
    void bufferActivated(Terminal& source) override;
    void synchronizedOutputChanged(Terminal& source, bool active) override;
    void bell(Terminal& source) override;
    void selectionChanged(Terminal& source) override;
    bool isProcessTrusted(Terminal& source) override;
    std::optional<CellPixelSize> cellSizeInPixels(Terminal& source) override;
    void mouseModeChanged(Terminal& source) override;
    void cursorStyleChanged(Terminal& source, CursorStyle newStyle) override;
    void hostCurrentDirectoryUpdate(Terminal& source) override;
    void hostCurrentDocumentUpdate(Terminal& source) override;
    void colorChanged(Terminal& source, std::optional<std::int64_t> idx) override;
    void setForegroundColor(Terminal& source, const Color& color) override;
    void setBackgroundColor(Terminal& source, const Color& color) override;
    void osc1337Content(Terminal& source, std::span<const std::uint8_t> content) override;
    // Accepted up to `clipboardWriteLimit` bytes, then handed to the client.
    void clipboardCopy(Terminal& source, std::span<const std::uint8_t> content) override;
    // None unless `allowClipboardRead` is on; then the client's answer.
    std::optional<std::vector<std::uint8_t>> clipboardRead(Terminal& source) override;
    void notify(Terminal& source, const std::string& title, const std::string& body) override;
    void progressReport(Terminal& source, const ProgressReport& report) override;
    void createImageFromBitmap(Terminal& source, std::vector<std::uint8_t>& bytes, std::int64_t width,
        std::int64_t height) override;

    // Drops the attribute caches and redraws the whole screen.
    void colorsChanged();
    // Marks every shown row for redraw.
    void markWholeScreenDirty();

    // ==== Keyboard and text input (TerminalViewKeyboard.cpp, TerminalViewTextInput.cpp) =====
public:
    // A (location, length) range in UTF-16 units of the marked text, or in grid indexes
    // (row x columns + column); `textNotFound` as location means no range.
    using TextRange = std::pair<std::int64_t, std::int64_t>;
    static constexpr std::int64_t textNotFound = -1;

    // The key press the keyboard encoding sees for a Qt key event; none for a key that is only a
    // modifier or that a terminal has no use for (media keys and the like).
    static std::optional<LegacyKeyEncoder::KeyPress> keyPressFor(const QKeyEvent& event);

    // The input system's editing commands: bytes for the program, a page scroll of the view, or a
    // logged line for a command the view does not handle.
    void doCommandBySelector(LegacyKeyEncoder::Selector selector);

    // Commits text for the program. With `bracketedPaste` and the program's bracketed-paste mode
    // on, the text goes framed as a paste, without any paste markers of its own.
    void insertText(const QString& text, bool bracketedPaste = false);
    // Stores a composition (an empty one clears the text but keeps composing) and refreshes the
    // overlay. `selectedRange` is the selection inside the marked text.
    void setMarkedText(const MarkedText& text, TextRange selectedRange);
    void unmarkText();
    bool hasMarkedText() const { return markedTextStorage_.has_value(); }
    TextRange markedRange() const;
    TextRange markedSelectedRange() const { return markedSelectedRange_; }
    // The active selection as a grid-index range (row × columns + column), else the caret as an
    // empty range at its grid index.
    TextRange selectedRange() const;
    // A part of the marked text, clipped to it; none outside it.
    std::optional<MarkedText> attributedSubstringForProposedRange(TextRange range, TextRange* actualRange = nullptr) const;
    // The caret cell in global coordinates whatever the range (candidate windows open at the
    // caret); an empty rectangle while the view has no window.
    QRect firstRectForCharacterRange(TextRange range, TextRange* actualRange = nullptr) const;
    // The grid index under a point in global coordinates, not clamped to the grid; none before
    // the cell size is known.
    std::optional<std::int64_t> characterIndexForPoint(const QPoint& globalPoint) const;
    const std::optional<MarkedText>& markedTextStorage() const { return markedTextStorage_; }
    // Shows, refills, places or removes the composition label to match the marked text.
    void updateMarkedTextOverlay();
    MarkedTextOverlay* markedTextOverlay() const { return markedTextOverlay_; }
    bool kittyIsComposing() const { return kittyIsComposing_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab and Backtab are keys for the program, never focus moves.
    bool focusNextPrevChild(bool next) override;

private:
    // Keyboard input the kitty keyboard protocol takes over while a program has switched it on.
    struct KittyKeyboardInput {
        enum class Kind : std::uint8_t { keyPress, keyRelease, modifierChange, command, text };
        Kind kind;
        const QKeyEvent* event = nullptr;
        std::optional<LegacyKeyEncoder::Selector> selector;
        QString text;
    };
    // The kitty keyboard flags of the active screen are set.
    bool kittyMode() const;
    // True when the kitty encoding sent the input. That encoding attaches here; until it does,
    // every input falls back to the legacy encodings.
    bool kittyKeyboardHandles(const KittyKeyboardInput& input);
    LegacyKeyEncoder::Modes legacyKeyModes() const;
    // What the input system makes of a key the direct rules left: a command or typed text.
    void interpretKeyEvent(const QKeyEvent& event, const LegacyKeyEncoder::KeyPress& press);
    void modifierKeyChanged(const QKeyEvent& event);
    // ==== End of keyboard and text input ============================================================

public:
    // ---- Selection, mouse, links and wheel -------------------------------------------------------

    // Where a pointer position falls: a column, an absolute buffer row of the shown buffer, and
    // the pixel position measured from the top-left corner (clamped to the view).
    struct MouseCellPosition {
        std::int64_t col = 0;
        std::int64_t row = 0;
        std::int64_t pixelX = 0;
        std::int64_t pixelY = 0;
        friend bool operator==(const MouseCellPosition&, const MouseCellPosition&) = default;
    };
    // A link a click opens: its target and the parameters of its hyperlink.
    struct LinkTarget {
        std::string link;
        std::map<std::string, std::string> params;
        friend bool operator==(const LinkTarget&, const LinkTarget&) = default;
    };

    SelectionService* selection() const { return selection_.get(); }
    // Row selections and select-all end on the last column and cover it; every other selection
    // (a word, a drag, a search hit) ends one column past its last cell.
    bool selectionCoversWholeRows() const;
    SearchService* search() const { return search_.get(); }
    bool selectionActive() const;
    // The selected text (UTF-8), earlier end first; none without an active selection.
    std::optional<std::string> selectedText() const;
    void selectAll();
    // Drops an active selection and returns to character selection.
    void clearSelection();

    MouseCellPosition cellPosition(const QPointF& point) const;
    // The report's button code for an event: 3 for a release (or when `release` is set), else
    // the button's code, plus Shift 4, Alt 8 and Control 16 in the modes that report modifiers.
    std::int64_t mouseButtonFlags(const QMouseEvent& event, bool release = false) const;
    void reportMouseEvent(const QMouseEvent& event);
    // Link highlighting under the pointer; without `modifierHeld` the link modifier's state is used.
    void updateLinkHighlight(Position at, std::optional<bool> modifierHeld = std::nullopt);
    // The link modifier went up or the pointer left: preview and modifier highlight go away.
    void clearLinkHover();
    // Pointer tracking stays while all motion is reported, the link modifier is held or links
    // highlight on hover.
    void removeMouseTrackingArea();
    bool hasMouseTrackingArea() const { return tracking_; }
    // Shows the target of a hyperlink payload in a label at the bottom-left corner.
    void showUrlPreview(const std::string& payload);
    QLabel* urlPreview() const { return urlPreview_; }
    std::optional<std::string> payloadAtMouse(const QPointF& point) const;
    std::optional<std::string> hyperlinkPayload(std::int64_t column, std::int64_t row) const;
    std::optional<LinkTarget> linkForClick(Position at, bool commandHeld) const;
    // The link modifier (Ctrl) went down or up. The view watches its own key events for it.
    void commandFlagChanged(bool held);
    bool commandActive() const { return commandActive_; }
    const std::optional<std::vector<LinkMatch::RowRange>>& linkHighlightRange() const { return linkHighlightRange_; }
    bool didSelectionDrag() const { return didSelectionDrag_; }

    // Whole lines a wheel event moves (positive: toward older output); keeps sub-line movement.
    std::int64_t scrollWheelDelta(const QWheelEvent& event);
    void resetScrollWheelState();
    double scrollWheelAccumulator() const { return scrollWheelAccumulator_; }

    // ==== Copy and paste, menu validation, find, progress bar and debug view ====================
public:
    // The edit and find commands the view answers.
    enum class UserInterfaceAction : std::uint8_t { copy, paste, selectAll, performFindPanelAction, performTextFinderAction };
    // A control that asks whether its command is available: the command (none for a control
    // with no command), its tag (which find command) and a description for diagnostic lines.
    struct UserInterfaceItem {
        std::optional<UserInterfaceAction> action;
        std::int64_t tag = 0;
        std::string description;
    };
    // Tags of the find commands.
    static constexpr std::int64_t showFindInterfaceTag = 1;
    static constexpr std::int64_t nextMatchTag = 2;
    static constexpr std::int64_t previousMatchTag = 3;
    static constexpr std::int64_t setSearchStringTag = 7;
    static constexpr std::int64_t hideFindInterfaceTag = 11;
    // Dynamic property of a QAction that names its UserInterfaceAction (an int); its data() is
    // the tag.
    static constexpr const char* userInterfaceActionProperty = "marrowickUserInterfaceAction";
    static UserInterfaceItem userInterfaceItem(const QAction& action);

    // The selection's text (ends ordered, whether or not it is active) as plain text on the
    // clipboard.
    virtual void copy();
    // The clipboard's text into the terminal as a paste.
    virtual void paste();
    // The primary selection's text (X11 and Wayland middle-click paste) into the terminal as a
    // paste; nothing where the platform has no primary selection.
    void pastePrimarySelection();
    // Puts the active selection's text on the primary selection, where the platform has one.
    void copySelectionToPrimary();
    // Pasted text as it may reach the program: escape and every other C0 and C1 control except
    // tab, line feed and carriage return are removed, so that pasted text can neither end a
    // bracketed paste early nor carry commands of its own.
    static QString sanitizedPasteText(const QString& text);
    // Whether a command is available now.
    virtual bool validateUserInterfaceItem(const UserInterfaceItem& item) const;
    // Find commands chosen by a QAction's tag (its data()); any other sender is ignored.
    virtual void performFindPanelAction(QObject* sender);
    virtual void performTextFinderAction(QObject* sender);
    // The view's own commands with their chords: Ctrl+Shift+C, Ctrl+Shift+V, Ctrl+Shift+A and
    // Ctrl+Shift+F (a focused terminal keeps every plain Ctrl key for the program). Menus show
    // these actions rather than their own with the same chords: two enabled actions with one
    // chord cancel each other out.
    QAction* copyAction() const { return copyAction_; }
    QAction* pasteAction() const { return pasteAction_; }
    QAction* selectAllAction() const { return selectAllAction_; }
    QAction* findAction() const { return findAction_; }
    // Enables each of the view's commands as validateUserInterfaceItem says.
    void updateEditActions();

    // Search the displayed buffer from the current hit (or the selection), select the hit and,
    // when asked, scroll it into the middle of the screen; false when nothing matched (an active
    // selection is then dropped).
    bool findNext(const QString& term, const SearchOptions& options, bool scrollToResult);
    bool findPrevious(const QString& term, const SearchOptions& options, bool scrollToResult);
    // Forgets the search and drops an active selection.
    void clearSearch();

    // The find bar, made on first use.
    TerminalFindBarView* createFindBar();
    TerminalFindBarView* findBar() const { return findBar_; }
    // Shows the bar, filled from the selection (when asked and there is one) or from the find
    // pasteboard, searches for that term and focuses the field.
    void showFindBar(bool useSelection);
    void findBarSearch(const QString& term);
    void findBarFind(bool forward);
    void useSelectionForFind();
    const QString& findBarTerm() const { return findBarTerm_; }
    const SearchOptions& findBarOptions() const { return findBarOptions_; }

    void setupProgressBarView();
    TerminalProgressBarView* progressBarView() const { return progressBarView_; }

    // The attached debug overlay, refreshed after every display update.
    TerminalDebugView* debug() const { return debug_; }
    void setDebug(TerminalDebugView* debug) { debug_ = debug; }

private:
    void setupEditActions();
    bool runFind(bool forward, const QString& term, const SearchOptions& options, bool scrollToResult);
    // The text between the selection's ends, whether or not it is active.
    QString selectionRangeText() const;
    void pasteText(const QString& text);
    // Places the progress bar and the find bar after a size change.
    void layoutOverlayBars();
    // Coalesces primary-selection updates while a selection is being dragged.
    void scheduleSelectionToPrimary();

    SearchOptions findBarOptions_;
    QAction* copyAction_ = nullptr;
    QAction* pasteAction_ = nullptr;
    QAction* selectAllAction_ = nullptr;
    QAction* findAction_ = nullptr;
    std::unique_ptr<MainLoopScheduler::Task> primarySelectionTask_;
    // ==== end of copy and paste, menu validation, find, progress bar and debug view ==========

Q_SIGNALS:
    // The progress bar's state changed (see progressBarState()).
    void progressBarStateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Selection, mouse, links and wheel.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // The frame-size change: terminal, caret and redraw follow the new size.
    virtual void frameSizeChanged(const QSize& size);
    void becomeFirstResponder();
    void resignFirstResponder();
    // Draws the rows under the dirty rectangle.
    void drawTerminalContents(QPainter& painter, const QRect& dirty);

    std::uint64_t uptimeNanoseconds() const;

private:
    void setup();
    void observeWindowMainNotifications();
    void scheduleProgressReportTimer();
    void flushSyncOutput();
    void layoutScroller();
    void resizeTerminal(std::int64_t cols, std::int64_t rows);
    void noteLiveResizeEvent();
    // The buffer on screen: the synchronized-output snapshot while one is held.
    const Buffer& shownBuffer() const { return terminal_->displayBuffer(); }
    Buffer& shownBuffer() { return terminal_->displayBuffer(); }
    bool showsAlternateScreen() const;
    void deactivateSelection();
    void invalidateSearch();
    void notifyScrolled();

    // Declared first so it outlives everything that holds its tasks.
    std::unique_ptr<MainLoopScheduler> ownScheduler_;
    MainLoopScheduler* scheduler_ = nullptr;
    std::function<std::uint64_t()> uptimeNanoseconds_;

    double lastLiveResizeReflow_ = 0;
    TerminalViewDelegate* terminalDelegate_ = nullptr;
    std::shared_ptr<SearchService> search_;
    TerminalFindBarView* findBar_ = nullptr;
    QString findBarTerm_;
    TerminalDebugView* debug_ = nullptr;
    bool pendingDisplay_ = false;
    std::unique_ptr<MainLoopScheduler::Task> pendingDisplayTask_;
    std::unique_ptr<MainLoopScheduler::Task> syncEndRenderTimer_;
    std::uint64_t lastSyncOutputFlush_ = 0;
    bool inSyncSequence_ = false;
    std::int64_t syncSequenceSettleMs_ = 16;
    std::optional<Terminal::RowRange> dirtyRowRange_;
    std::optional<QSizeF> cellDimension_;
    CaretView* caretView_ = nullptr;
    bool fontSmoothing_ = true;
    double lineSpacing_ = 1;
    std::unique_ptr<Terminal> terminal_;
    std::optional<MarkedText> markedTextStorage_;
    std::pair<std::int64_t, std::int64_t> markedSelectedRange_ { -1, 0 };
    MarkedTextOverlay* markedTextOverlay_ = nullptr;
    TerminalProgressBarView* progressBarView_ = nullptr;
    std::unique_ptr<MainLoopScheduler::Task> progressReportTimer_;
    std::optional<std::uint8_t> lastProgressValue_;
    ProgressBarState progressBarState_;
    std::shared_ptr<SelectionService> selection_;
    TolvaMinimalScroller* scroller_ = nullptr;
    double scrollWheelAccumulator_ = 0;
    double mouseScrollMultiplier_ = 3;
    double trackpadScrollMultiplier_ = 1;
    double momentumScrollDamping_ = 0.5;
    ScrollWheelDiagnostics scrollWheelDiagnostics_;

protected:
    // Colour and attribute caches, filled by the drawing code.
    std::unordered_map<Attribute, std::shared_ptr<const TextAttributes>> attributes_;
    std::unordered_map<Attribute, std::shared_ptr<const TextAttributes>> urlAttributes_;
    std::array<std::optional<QColor>, 256> colors_ {};
    std::unordered_map<Attribute::Color, QColor> trueColors_;
    QColor transparent_ { 0, 0, 0, 0 };

private:
    bool disableFullRedrawOnAnyChanges_ = false;
    FontSet fontSet_;
    QMetaObject::Connection focusWindowConnection_;
    bool backspaceSendsControlH_ = false;
    std::optional<QColor> nativeFg_;
    std::optional<QColor> nativeBg_;
    bool settingFg_ = false;
    bool settingBg_ = false;
    bool useBrightColors_ = true;
    bool customBlockGlyphs_ = true;
    bool antiAliasCustomBlockGlyphs_ = false;
    QColor selectedTextBackgroundColor_;
    ScrollerStyle scrollerStyle_ = ScrollerStyle::overlay;
    std::optional<QColor> scrollerKnobColor_;
    bool allowMouseReporting_ = true;
    LinkReporting linkReporting_ = LinkReporting::implicit;
    LinkHighlightMode linkHighlightMode_ = LinkHighlightMode::hoverWithModifier;
    bool notifyUpdateChanges_ = false;
    bool userScrolling_ = false;
    bool prefersArrowCursor_ = false;
    bool hasFocus_ = false;
    bool commandActive_ = false;
    bool optionAsMetaKey_ = true;
    bool kittyIsComposing_ = false;
    std::int64_t autoScrollDelta_ = 0;
    bool didSelectionDrag_ = false;
    QLabel* urlPreview_ = nullptr;
    std::optional<std::string> lastReportedLink_;
    NotificationHandler onTerminalNotification_;
    bool allowClipboardRead_ = false;

    // Selection, mouse, links and wheel.
    void setupSelectionAndMouse();
    void watchLinkModifier();
    void installMouseTrackingArea();
    void markLinkRowsDirty(const std::optional<std::vector<LinkMatch::RowRange>>& ranges);
    void mouseDown(const QMouseEvent& event);
    void mouseUp(const QMouseEvent& event);
    void mouseDragged(const QMouseEvent& event);
    void mouseMoved(const QMouseEvent& event);
    void mouseExited();
    bool reportsButtonEvent(const QMouseEvent& event) const;
    std::int64_t screenRowOf(std::int64_t row) const;
    void sendMouseReport(std::int64_t flags, const MouseCellPosition& at);
    std::optional<std::vector<LinkMatch::RowRange>> linkHighlightRange_;
    bool tracking_ = false;
    QObject* linkModifierWatcher_ = nullptr;
    // The click counter: presses within the double-click time and distance of the previous
    // one count up.
    int clickCount_ = 0;
    std::uint64_t lastPressTimestamp_ = 0;
    QPointF lastPressPoint_;
    // Where the current press began, so a drag selects from there.
    std::optional<Position> pressCell_;

    // Live resize: a resize within `liveResizeSettleSeconds` of the previous one continues it.
    bool inLiveResize_ = false;
    std::unique_ptr<MainLoopScheduler::Task> liveResizeEndTask_;

    // ==== Drawing: colours and text attributes, link payloads, row text, screen drawing =========
public:
    // Columns lowerBound ..< upperBound of one row, and the columns a highlighted link covers on
    // one absolute buffer row: the engine's link types.
    using ColumnRange = LinkMatch::ColumnRange;
    using LinkRowRange = LinkMatch::RowRange;
    // An OSC 8 payload taken apart: the link target and its key=value parameters.
    struct HyperlinkPayload {
        std::string target;
        std::map<std::string, std::string> parameters;
        friend bool operator==(const HyperlinkPayload&, const HyperlinkPayload&) = default;
    };

    // The colour of a cell colour in the foreground or background role. Palette entries and
    // direct colours are converted once and kept.
    QColor mapColor(const Attribute::Color& color, bool isFg, bool isBold, bool useBrightColors);
    // The cached attributes of a cell attribute, plain or as part of a highlighted link.
    std::shared_ptr<const TextAttributes> getAttributes(const Attribute& attribute, bool withUrl);
    // Uncached attributes for an attribute's style bits and underline, with colours the caller
    // picks (swapped when the attribute is inverse).
    TextAttributes textAttributes(const Attribute& style, const QColor& fg, const QColor& bg);
    // Underline and strike-through of an attribute, in the colours already chosen for `result`.
    void setDecorations(TextAttributes& result, const Attribute& attribute, bool bold);
    // Installs a 16-colour palette into the terminal (other lengths change no entry), then
    // drops the colour caches and redraws.
    void installColors(std::span<const Color> colors);
    // (1 - r, 1 - g, 1 - b) with the same alpha.
    static QColor complement(const QColor& color);
    // The mean of the two colours' channels, with the first one's alpha.
    static QColor midpoint(const QColor& color, const QColor& with);

    // Whether a Qt key is a modifier or lock key on its own, which types nothing.
    static bool isModifierKey(int key);
    // "params;uri" with params "k=v:k=v"; none without a ';'.
    static std::optional<HyperlinkPayload> parseHyperlinkPayload(std::string_view payload);
    // The rows of the link under the pointer, as the pointer handling finds it.
    void setLinkHighlightRange(std::optional<std::vector<LinkRowRange>> range) { linkHighlightRange_ = std::move(range); }

    // One buffer row (absolute index `row`) as segments of text plus custom-drawn cells.
    RowTextLayout buildRowText(std::int64_t row, const BufferLine& line, std::int64_t cols);
    // The columns of the row that the active selection covers.
    std::optional<ColumnRange> selectionColumns(std::int64_t row, std::int64_t cols) const;
    // The same for selection ends as stored (the start may come after the end). The later end is
    // exclusive, except that with `wholeRows` an end on the terminal's last column covers it.
    static std::optional<ColumnRange> selectionColumns(const Position& start, const Position& end, std::int64_t row,
        std::int64_t cols, std::int64_t terminalCols, bool wholeRows = true);
    // The underline a run's attributes ask for.
    static UnderlineStyle underlineStyle(const TextAttributes& attributes);

    // Draws every buffer row the dirty rectangle touches, and the background around them.
    void drawRows(QPainter& painter, const QRectF& dirtyRect, std::int64_t yDisp);

protected:
    // Both ends of the active selection as stored; none while nothing is selected.
    virtual std::optional<std::pair<Position, Position>> selectionEnds() const;
    // Underline and strikethrough of the characters at these baseline origins, each
    // `characterWidth` wide.
    void drawDecorations(const TextAttributes& attributes, std::span<const QPointF> positions, double characterWidth,
        QPainter& context, double scale);
    // A row's custom-drawn cells, the row's top-left corner at (originX, originY).
    void drawBlockElements(std::span<const BlockElementRenderItem> items, QPainter& context, double originX,
        double originY, double scale);
    void drawBoxDrawings(std::span<const BoxDrawingRenderItem> items, QPainter& context, double originX,
        double originY, double scale);

private:
    struct DrawPass;
    // Where a row's images go relative to its text.
    enum class RowImageLayer : std::uint8_t { belowText, placeholders, aboveText, inlineImages };
    // Line positions of one font, in device-independent pixels below (underline) and above
    // (x-height) the baseline.
    struct LineMetrics {
        double underlinePosition = 0;
        double underlineThickness = 0;
        double xHeight = 0;
        // From the baseline down to the bottom of the cell.
        double baselineOffset = 0;
    };
    void drawRow(QPainter& painter, DrawPass& pass, std::int64_t row, const BufferLine& line);
    void drawRowBackgrounds(QPainter& painter, const DrawPass& pass, const RowTextLayout& layout, double top);
    void drawRowText(QPainter& painter, DrawPass& pass, const RowTextLayout& layout, double baseline);
    void drawRowImages(QPainter& painter, const RowTextLayout& layout, RowImageLayer layer, double top);
    const LineMetrics& lineMetrics(TextAttributes::FontVariant variant) const;

    CellGlyphCache glyphCache_;
    UnderlinePatterns underlinePatterns_;
    // The four fonts' line metrics, refreshed by each drawing pass.
    std::array<LineMetrics, CellGlyphCache::fontSlots> lineMetrics_ {};
};

} // namespace Marrowick
