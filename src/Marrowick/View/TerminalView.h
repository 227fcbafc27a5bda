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
#include "Marrowick/View/AppleImage.h"
#include "Marrowick/View/ClipboardPolicy.h"
#include "Marrowick/View/EditCommands.h"
#include "Marrowick/View/Gpu/MetalBufferingMode.h"
#include "Marrowick/View/Gpu/MetalError.h"
#include "Marrowick/View/LegacyKeyEncoder.h"
#include "Marrowick/View/LinkHighlightMode.h"
#include "Marrowick/View/LinkReporting.h"
#include "Marrowick/View/MarkedText.h"
#include "Marrowick/View/MouseSelectionController.h"
#include "Marrowick/View/ProgressReporter.h"
#include "Marrowick/View/RowTextBuilder.h"
#include "Marrowick/View/RowTextLayout.h"
#include "Marrowick/View/ScrollController.h"
#include "Marrowick/View/TerminalTextInput.h"
#include "Marrowick/View/TextAttributes.h"

#include <QColor>
#include <QFont>
#include <QMetaObject>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAction;
class QKeyEvent;
class QLabel;
class QPainter;

namespace Marrowick {

class CaretView;
class FindController;
class MarkedTextOverlay;
class MetalTerminalRenderer;
class TerminalGpuView;
class SearchService;
class SelectionService;
class TerminalDebugView;
class TerminalFindBarView;
class TerminalKeyboard;
class TerminalPainter;
class TerminalProgressBarView;
class TerminalViewDelegate;
class TextAttributeCache;
class TolvaMinimalScroller;

// The clock and timers a terminal view and its terminal use. Defaults: a QTimer scheduler on
// the view's thread and the monotonic clock. Tests pass a manual pair.
struct TerminalViewTiming {
    MainLoopScheduler* scheduler = nullptr; // not owned; must outlive the view
    std::function<std::uint64_t()> uptimeNanoseconds;
};

// A widget that shows one Terminal: it owns the terminal (created by its set-up), is the
// terminal's delegate, sizes the terminal from its own size and font, coalesces redraws, keeps the
// caret on the cursor cell, and forwards what only its client can decide to a
// TerminalViewDelegate. Each concern beyond that has a collaborator of its own: the keyboard, text
// input, the mouse and selection, scrolling, the clipboard, finding, progress reports, the edit
// commands and the drawing; the view's operations forward to them.
//
// A view without a terminal (`setTerminal(nullptr)`) draws only its background and ignores input.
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
        const QFont& variant(TextAttributes::FontVariant variant) const;
    };

    // What the cell size is computed from, in device-independent pixels.
    struct FontMetrics {
        double ascent = 0;
        double descent = 0;
        double leading = 0;
        double advance = 0; // of "W"
        static FontMetrics of(const QFont& font);
    };

    using ScrollWheelDiagnostics = ScrollController::ScrollWheelDiagnostics;
    using ScrollerStyle = ScrollController::ScrollerStyle;
    using ProgressBarState = ProgressReporter::ProgressBarState;
    using MouseCellPosition = MouseSelectionController::MouseCellPosition;
    using LinkTarget = MouseSelectionController::LinkTarget;
    using TextRange = TerminalTextInput::TextRange;
    static constexpr std::int64_t textNotFound = TerminalTextInput::textNotFound;
    using UserInterfaceAction = EditCommands::UserInterfaceAction;
    using UserInterfaceItem = EditCommands::UserInterfaceItem;
    static constexpr std::int64_t showFindInterfaceTag = EditCommands::showFindInterfaceTag;
    static constexpr std::int64_t nextMatchTag = EditCommands::nextMatchTag;
    static constexpr std::int64_t previousMatchTag = EditCommands::previousMatchTag;
    static constexpr std::int64_t setSearchStringTag = EditCommands::setSearchStringTag;
    static constexpr std::int64_t hideFindInterfaceTag = EditCommands::hideFindInterfaceTag;
    static constexpr const char* userInterfaceActionProperty = EditCommands::userInterfaceActionProperty;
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

    using Timing = TerminalViewTiming;

    // Least time between two reflows while the user drags the size (seconds).
    static double liveResizeReflowInterval;
    // A burst of resize events counts as one live resize that ends this long after the last.
    static constexpr double liveResizeSettleSeconds = 0.15;
    // One frame interval: while output streams, the view draws at most once per interval.
    static constexpr std::uint64_t displayUpdateDelayNs = 16'670'000;
    // How long a view that has shown no output yet waits before it loads the GL driver anyway.
    static constexpr double driverLoadWaitForOutputSeconds = 0.25;
    static constexpr double progressReportTimeoutSeconds = ProgressReporter::progressReportTimeoutSeconds;
    static constexpr std::size_t clipboardWriteLimit = ClipboardPolicy::clipboardWriteLimit;
    static constexpr double scrollerWidth = ScrollController::scrollerWidth;

    // Reflow throttling during a live resize; read once from
    // "MARROWICK_LIVE_RESIZE_REFLOW_THROTTLE".
    static bool liveResizeReflowThrottle();
    // Coalesced GL frames during a live resize; read once from
    // "MARROWICK_METAL_LIVE_RESIZE_THROTTLE".
    static bool metalLiveResizeThrottle();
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
    // (1 - r, 1 - g, 1 - b) with the same alpha.
    static QColor complement(const QColor& color);
    // The mean of the two colours' channels, with the first one's alpha.
    static QColor midpoint(const QColor& color, const QColor& with);

    // `frame` is the view's initial geometry; the terminal's size comes from it (a zero frame
    // gives the smallest terminal, which the first real size replaces). Without a font the view
    // uses JetBrains Mono at 13 pixels.
    explicit TerminalView(const QRect& frame = {}, std::optional<QFont> font = std::nullopt, QWidget* parent = nullptr,
        Timing timing = {});
    ~TerminalView() override;

    // ---- The terminal, the client and the collaborators ------------------------------------------

    // The terminal; only while the view has one.
    Terminal& getTerminal() { return *terminal_; }
    const Terminal& getTerminal() const { return *terminal_; }
    Terminal* terminal() const { return terminal_.get(); }
    // Replaces the terminal: the view becomes its delegate, new selection and search services
    // follow it, and the whole screen is drawn again. Null leaves a view that draws nothing but
    // its background and ignores input.
    void setTerminal(std::unique_ptr<Terminal> terminal);
    TerminalViewDelegate* terminalDelegate() const { return terminalDelegate_; }
    void setTerminalDelegate(TerminalViewDelegate* delegate) { terminalDelegate_ = delegate; }
    MainLoopScheduler& scheduler() const { return *scheduler_; }
    // The clock of the view's timers.
    std::uint64_t uptimeNanoseconds() const;

    TerminalKeyboard& keyboard() const { return *keyboard_; }
    TerminalTextInput& textInput() const { return *textInput_; }
    MouseSelectionController& mouse() const { return *mouse_; }
    ScrollController& scrolling() const { return *scrolling_; }
    ClipboardPolicy& clipboard() const { return *clipboard_; }
    // Null only while the view is being destroyed.
    FindController* findController() const { return find_.get(); }
    TextAttributeCache& attributeCache() const { return *attributeCache_; }

    // ---- Fonts and cell metrics ----------------------------------------------------------------

    // The terminal's normal font.
    const QFont& terminalFont() const { return fontSet_.normal; }
    // New font set from the font, new cell size, terminal resized to fit; an active selection is
    // dropped. The program's modes and screen state are kept.
    void setTerminalFont(const QFont& font);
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
    // The columns (width) and rows (height) a frame of `size` holds with the current cell size;
    // empty before the cell size is known.
    QSize gridSizeFor(const QSize& size) const;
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
    // The synchronized-output snapshot while one is held, else the active buffer, is on the
    // alternate screen.
    bool showsAlternateScreen() const;
    // Drops the attribute caches and redraws the whole screen.
    void colorsChanged();
    // Marks every shown row for redraw.
    void markWholeScreenDirty();

    // ---- Scrolling -------------------------------------------------------------------------------

    void scrollTo(std::int64_t row) { scrolling_->scrollTo(row); }
    void scrollUp(std::int64_t lines) { scrolling_->scrollUp(lines); }
    void scrollDown(std::int64_t lines) { scrolling_->scrollDown(lines); }
    void pageUp() { scrolling_->pageUp(); }
    void pageDown() { scrolling_->pageDown(); }
    // A position from 0 (oldest line) to 1 (live screen).
    void scrollToPosition(double position) { scrolling_->scrollToPosition(position); }
    bool canScroll() const { return scrolling_->canScroll(); }
    double scrollThumbSize() const { return scrolling_->scrollThumbSize(); }
    double scrollPosition() const { return scrolling_->scrollPosition(); }
    void changeScrollback(std::optional<std::int64_t> lines) { scrolling_->changeScrollback(lines); }
    bool userScrolling() const { return scrolling_->userScrolling(); }
    void ensureCursorVisible() { scrolling_->ensureCursorVisible(); }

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
    // The text colour of selected cells: the desktop's highlighted-text colour, the other half of
    // the selection pair.
    QColor selectedTextColor() const { return selectedTextColor_; }
    void setSelectedTextColor(const QColor& color) { selectedTextColor_ = color; }
    ScrollerStyle scrollerStyle() const { return scrolling_->scrollerStyle(); }
    void setScrollerStyle(ScrollerStyle style) { scrolling_->setScrollerStyle(style); }
    std::optional<QColor> scrollerKnobColor() const { return scrolling_->scrollerKnobColor(); }
    void setScrollerKnobColor(const std::optional<QColor>& color) { scrolling_->setScrollerKnobColor(color); }
    TolvaMinimalScroller* scroller() const { return scrolling_->scroller(); }
    double mouseScrollMultiplier() const { return scrolling_->mouseScrollMultiplier; }
    void setMouseScrollMultiplier(double value) { scrolling_->mouseScrollMultiplier = value; }
    double trackpadScrollMultiplier() const { return scrolling_->trackpadScrollMultiplier; }
    void setTrackpadScrollMultiplier(double value) { scrolling_->trackpadScrollMultiplier = value; }
    double momentumScrollDamping() const { return scrolling_->momentumScrollDamping; }
    void setMomentumScrollDamping(double value) { scrolling_->momentumScrollDamping = value; }
    const ScrollWheelDiagnostics& scrollWheelDiagnostics() const { return scrolling_->diagnostics(); }
    bool allowMouseReporting() const { return allowMouseReporting_; }
    void setAllowMouseReporting(bool allow) { allowMouseReporting_ = allow; }
    LinkReporting linkReporting() const { return linkReporting_; }
    void setLinkReporting(LinkReporting reporting) { linkReporting_ = reporting; }
    LinkHighlightMode linkHighlightMode() const { return linkHighlightMode_; }
    void setLinkHighlightMode(LinkHighlightMode mode);
    bool prefersArrowCursor() const { return prefersArrowCursor_; }
    void setPrefersArrowCursor(bool prefers);
    bool optionAsMetaKey() const;
    void setOptionAsMetaKey(bool option);
    bool backspaceSendsControlH() const;
    void setBackspaceSendsControlH(bool controlH);
    // The focus flag, and only while the window is active (or the view is in no window).
    bool hasTerminalFocus() const;
    void setTerminalFocus(bool focused);
    // Redraws the caret on whichever path draws it, after its focus changed.
    void redrawCaret();
    bool notifyUpdateChanges() const { return notifyUpdateChanges_; }
    void setNotifyUpdateChanges(bool notify) { notifyUpdateChanges_ = notify; }
    bool disableFullRedrawOnAnyChanges() const { return disableFullRedrawOnAnyChanges_; }
    void setDisableFullRedrawOnAnyChanges(bool disable) { disableFullRedrawOnAnyChanges_ = disable; }
    // A program may read the clipboard (OSC 52 query) only while this is on; off by default.
    bool allowClipboardRead() const { return clipboard_->allowClipboardRead; }
    void setAllowClipboardRead(bool allow) { clipboard_->allowClipboardRead = allow; }
    using NotificationHandler = std::function<void(const std::string& title, const std::string& body)>;
    const NotificationHandler& onTerminalNotification() const { return onTerminalNotification_; }
    void setOnTerminalNotification(NotificationHandler handler) { onTerminalNotification_ = std::move(handler); }

    // ---- Scroller, size and progress -------------------------------------------------------------

    void refreshScroller() { scrolling_->refreshScroller(); }
    void scrollerActivated() { scrolling_->scrollerActivated(); }
    // The size that holds the terminal exactly, scroller included.
    QRect computeOptimalFrame() const;
    void showProgressReport(const ProgressReport& report) { progress_->showProgressReport(report); }
    void clearProgressReport() { progress_->clearProgressReport(); }
    const ProgressBarState& progressBarState() const { return progress_->progressBarState(); }
    std::optional<std::uint8_t> lastProgressValue() const { return progress_->lastProgressValue(); }
    bool progressReportTimerActive() const { return progress_->progressReportTimerActive(); }
    TerminalProgressBarView* progressBarView() const { return progress_->progressBarView(); }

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
    // An encoded picture (PNG and whatever Qt's image plugins read); one that does not decode,
    // or is beyond 10,000 pixels either way, places nothing.
    void createImage(Terminal& source, std::span<const std::uint8_t> data, ImageSizeRequest width,
        ImageSizeRequest height, bool preserveAspectRatio) override;

    // ---- Images --------------------------------------------------------------------------------

    using AppleImage = Marrowick::AppleImage;
    // Decoded pictures of kitty image ids, kept for one drawing pass.
    using KittyImageCache = std::unordered_map<std::uint32_t, QImage>;

    // Cuts a picture into one stripe per text row at the cursor, sized by the requests.
    void placeImage(const QImage& image, ImageSizeRequest width, ImageSizeRequest height, bool preserveAspectRatio);
    // The device pixels per point pictures are made for: the window's, 1 without a window.
    double getImageScale() const;
    // A picture of `size` device pixels with the image drawn aspect-fitted and centred in it.
    static QImage scale(const QImage& image, const QSize& size);
    static std::optional<QSize> imagePixelSize(const QImage& image);
    // Premultiplied pixels of a kitty payload or an encoded file; a null image when they do not
    // decode or are out of bounds.
    static QImage imageFromRGBA(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height);
    static QImage decodeImage(std::span<const std::uint8_t> data);
    // The picture of a stored kitty image (not counted as a use for eviction); null when unknown.
    const QImage* kittyImage(std::uint32_t imageId, KittyImageCache& cache) const;

    // ---- Keyboard and text input -------------------------------------------------------------------

    // Whether a Qt key is a modifier or lock key on its own, which types nothing.
    static bool isModifierKey(int key);
    // The key press the keyboard encoding sees for a Qt key event; none for a key that is only a
    // modifier or that a terminal has no use for (media keys and the like).
    static std::optional<LegacyKeyEncoder::KeyPress> keyPressFor(const QKeyEvent& event);
    // The input system's editing commands.
    void doCommandBySelector(LegacyKeyEncoder::Selector selector);

    void insertText(const QString& text, bool bracketedPaste = false) { textInput_->insertText(text, bracketedPaste); }
    void setMarkedText(const MarkedText& text, TextRange selectedRange) { textInput_->setMarkedText(text, selectedRange); }
    void unmarkText() { textInput_->unmarkText(); }
    bool hasMarkedText() const { return textInput_->hasMarkedText(); }
    TextRange markedRange() const { return textInput_->markedRange(); }
    TextRange markedSelectedRange() const { return textInput_->markedSelectedRange(); }
    TextRange selectedRange() const { return textInput_->selectedRange(); }
    std::optional<MarkedText> attributedSubstringForProposedRange(TextRange range, TextRange* actualRange = nullptr) const
    {
        return textInput_->attributedSubstringForProposedRange(range, actualRange);
    }
    QRect firstRectForCharacterRange(TextRange range, TextRange* actualRange = nullptr) const
    {
        return textInput_->firstRectForCharacterRange(range, actualRange);
    }
    std::optional<std::int64_t> characterIndexForPoint(const QPoint& globalPoint) const
    {
        return textInput_->characterIndexForPoint(globalPoint);
    }
    const std::optional<MarkedText>& markedTextStorage() const { return textInput_->markedTextStorage(); }
    void updateMarkedTextOverlay() { textInput_->updateMarkedTextOverlay(); }
    MarkedTextOverlay* markedTextOverlay() const { return textInput_->markedTextOverlay(); }
    bool kittyIsComposing() const { return textInput_->kittyIsComposing(); }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // ---- Selection, mouse, links and wheel -------------------------------------------------------

    SelectionService* selection() const { return selection_.get(); }
    SearchService* search() const { return search_.get(); }
    // Row selections and select-all end on the last column and cover it; every other selection
    // (a word, a drag, a search hit) ends one column past its last cell.
    bool selectionCoversWholeRows() const;
    bool selectionActive() const;
    // The selected text (UTF-8), earlier end first; none without an active selection.
    std::optional<std::string> selectedText() const;
    // The text between the selection's ends, whether or not it is active.
    QString selectionRangeText() const;
    void selectAll();
    // Drops an active selection and returns to character selection.
    void clearSelection();
    // The active selection now shows a search hit: output leaves it in place (it follows its
    // text as old lines leave the ring) until another search, another selection, or a clear.
    void noteFindHit();
    void forgetFindHit() { findHit_.reset(); }
    bool selectionIsFindHit() const;

    MouseCellPosition cellPosition(const QPointF& point) const { return mouse_->cellPosition(point); }
    std::int64_t mouseButtonFlags(const QMouseEvent& event, bool release = false) const
    {
        return mouse_->mouseButtonFlags(event, release);
    }
    void reportMouseEvent(const QMouseEvent& event) { mouse_->reportMouseEvent(event); }
    void updateLinkHighlight(Position at, std::optional<bool> modifierHeld = std::nullopt)
    {
        mouse_->updateLinkHighlight(at, modifierHeld);
    }
    void clearLinkHover() { mouse_->clearLinkHover(); }
    void removeMouseTrackingArea() { mouse_->removeMouseTrackingArea(); }
    bool hasMouseTrackingArea() const { return mouse_->hasMouseTrackingArea(); }
    void showUrlPreview(const std::string& payload) { mouse_->showUrlPreview(payload); }
    QLabel* urlPreview() const { return mouse_->urlPreview(); }
    std::optional<std::string> payloadAtMouse(const QPointF& point) const { return mouse_->payloadAtMouse(point); }
    std::optional<std::string> hyperlinkPayload(std::int64_t column, std::int64_t row) const
    {
        return mouse_->hyperlinkPayload(column, row);
    }
    std::optional<LinkTarget> linkForClick(Position at, bool commandHeld) const { return mouse_->linkForClick(at, commandHeld); }
    // The link at a position of the shown buffer (already clamped into it): the program's
    // hyperlink, else the URL or path the engine finds there. A host may narrow what the engine
    // found, or find a link of its own while the link modifier is held.
    virtual std::optional<LinkMatch> linkMatchAt(Position at, bool modifierHeld) const;
    // The link modifier (Ctrl) went down or up. The view watches its own key events for it.
    void commandFlagChanged(bool held) { mouse_->commandFlagChanged(held); }
    bool commandActive() const { return mouse_->commandActive(); }
    const std::optional<std::vector<LinkMatch::RowRange>>& linkHighlightRange() const { return mouse_->linkHighlightRange(); }
    void setLinkHighlightRange(std::optional<std::vector<LinkRowRange>> range) { mouse_->setLinkHighlightRange(std::move(range)); }
    bool didSelectionDrag() const { return mouse_->didSelectionDrag(); }

    std::int64_t scrollWheelDelta(const QWheelEvent& event) { return scrolling_->scrollWheelDelta(event); }
    void resetScrollWheelState() { scrolling_->resetScrollWheelState(); }
    double scrollWheelAccumulator() const { return scrolling_->scrollWheelAccumulator(); }

    // ---- Copy and paste, menu validation, find, debug view ---------------------------------------

    static UserInterfaceItem userInterfaceItem(const QAction& action) { return EditCommands::userInterfaceItem(action); }
    // The selection's text (ends ordered, whether or not it is active) as plain text on the
    // clipboard.
    virtual void copy();
    // The clipboard's text into the terminal as a paste.
    virtual void paste();
    // The primary selection's text into the terminal as a paste (the middle button).
    virtual void pastePrimarySelection() { clipboard_->pastePrimarySelection(); }
    void copySelectionToPrimary() { clipboard_->copySelectionToPrimary(); }
    static QString sanitizedPasteText(const QString& text) { return ClipboardPolicy::sanitizedPasteText(text); }
    // Whether a command is available now.
    virtual bool validateUserInterfaceItem(const UserInterfaceItem& item) const;
    virtual void performFindPanelAction(QObject* sender);
    virtual void performTextFinderAction(QObject* sender);
    QAction* copyAction() const { return editCommands_->copyAction(); }
    QAction* pasteAction() const { return editCommands_->pasteAction(); }
    QAction* selectAllAction() const { return editCommands_->selectAllAction(); }
    QAction* findAction() const { return editCommands_->findAction(); }
    void updateEditActions();

    bool findNext(const QString& term, const SearchOptions& options, bool scrollToResult);
    bool findPrevious(const QString& term, const SearchOptions& options, bool scrollToResult);
    void clearSearch();
    TerminalFindBarView* createFindBar();
    TerminalFindBarView* findBar() const;
    void showFindBar(bool useSelection);
    void findBarSearch(const QString& term);
    void findBarFind(bool forward);
    void useSelectionForFind();
    const QString& findBarTerm() const;
    const SearchOptions& findBarOptions() const;

    // The attached debug overlay, refreshed after every display update.
    TerminalDebugView* debug() const { return debug_; }
    void setDebug(TerminalDebugView* debug) { debug_ = debug; }

    // ---- GPU drawing -----------------------------------------------------------------------------

    // Draws with OpenGL (true) or QPainter (false). Switching on first proves OpenGL on an offscreen
    // surface (a 3.3 core context, every program linked); only then does the GL view enter the
    // window, since a GL view without a context would leave its whole window unpainted. A failure
    // leaves the view on QPainter and is returned. Switching to the state the view is in does
    // nothing.
    std::expected<void, MetalError> setMetalRendererEnabled(bool enabled);
    // Switches the GPU path on once the application's GL context is ready: at once when it is;
    // otherwise the view draws with QPainter meanwhile and the context is made on a worker thread
    // after this view's first frame. `done` hears the switch's result (also when GL is unavailable).
    void enableMetalRendererWhenReady(std::function<void(const std::expected<void, MetalError>&)> done = {});
    bool useMetalRenderer() const { return useMetalRenderer_; }
    // The GL view over the terminal view, under the scroller and overlays; none on QPainter.
    TerminalGpuView* metalView() const { return metalView_; }
    // The renderer of the GL view; none until its context exists.
    MetalTerminalRenderer* metalRenderer() const;
    MetalBufferingMode metalBufferingMode() const { return metalBufferingMode_; }
    void setMetalBufferingMode(MetalBufferingMode mode);
    // Draws at this scale instead of the window's (into a framebuffer of that size, shown scaled).
    std::optional<double> metalScaleFactorOverride() const { return metalScaleFactorOverride_; }
    void setMetalScaleFactorOverride(std::optional<double> scale);
    // Buffer rows the next GPU frame rebuilds: the union of every range no frame has taken yet.
    const std::optional<Terminal::RowRange>& metalDirtyRange() const { return metalDirtyRange_; }
    std::optional<Terminal::RowRange> takeMetalDirtyRange() { return std::exchange(metalDirtyRange_, std::nullopt); }
    void addMetalDirtyRange(Terminal::RowRange range);
    // One GL redraw within a frame interval, for changes that bypass the display update.
    void scheduleMetalRedraw();
    bool pendingMetalDisplay() const { return pendingMetalDisplay_; }
    // Whether more output waits to be fed after what is fed now.
    bool outputStreaming() const { return moreOutputQueued(); }
    // The share of a frame that texts never drawn before may take, `atRest` when output does not
    // outrun frames: while more than a screenful came since the last frame, or more waits, what
    // a frame draws is soon drawn over, and it takes the smaller flood share.
    double newGlyphShare(double atRest) const;
    // Redraws every shown row on whichever path draws.
    void redrawAll();
    // The GL view lost its renderer (a new context that could not be set up): logged, and the view
    // goes back to QPainter.
    void fallBackToPainter(const MetalError& error);
    // What switching on checks before the GL view is made; tests replace it.
    using GpuProbe = std::function<std::expected<void, MetalError>()>;
    static GpuProbe& gpuProbe();

    // ---- Drawing ---------------------------------------------------------------------------------

    // The colour of a cell colour in the foreground or background role.
    QColor mapColor(const Attribute::Color& color, bool isFg, bool isBold, bool useBrightColors);
    // The cached attributes of a cell attribute, plain or as part of a highlighted link.
    std::shared_ptr<const TextAttributes> getAttributes(const Attribute& attribute, bool withUrl);
    // Uncached attributes for an attribute's style bits and underline, with colours the caller
    // picks (swapped when the attribute is inverse).
    TextAttributes textAttributes(const Attribute& style, const QColor& fg, const QColor& bg);
    // Installs a 16-colour palette into the terminal (other lengths change no entry), then
    // drops the colour caches and redraws.
    void installColors(std::span<const Color> colors);
    // "params;uri" with params "k=v:k=v"; none without a ';'.
    static std::optional<HyperlinkPayload> parseHyperlinkPayload(std::string_view payload);
    // One buffer row (absolute index `row`) as segments of text plus custom-drawn cells.
    RowTextLayout buildRowText(std::int64_t row, const BufferLine& line, std::int64_t cols);
    // The columns of the row that the active selection covers.
    std::optional<ColumnRange> selectionColumns(std::int64_t row, std::int64_t cols) const;
    static std::optional<ColumnRange> selectionColumns(const Position& start, const Position& end, std::int64_t row,
        std::int64_t cols, std::int64_t terminalCols, bool wholeRows = true)
    {
        return RowTextBuilder::selectionColumns(start, end, row, cols, terminalCols, wholeRows);
    }
    // Draws every buffer row the dirty rectangle touches, and the background around them.
    void drawRows(QPainter& painter, const QRectF& dirtyRect, std::int64_t yDisp);
    // Cells the last QPainter paint left without their glyphs (new ones past the paint's share):
    // the next display update brings them.
    std::int64_t cellsDeferredLastPaint() const;
    // Cells drawn without their new glyphs are drawn again by the next display update: the one
    // the output asks for, or one of their own, paced and held for a key as any other update.
    // `area` is what the QPainter path must paint again; the GL renderer rebuilds its own rows.
    void redrawDeferredCells(const QRegion& area = {});

Q_SIGNALS:
    // The progress bar's state changed (see progressBarState()).
    void progressBarStateChanged();
    // The default background changed (a colour theme, a program's OSC 11): what frames the view
    // follows it.
    void nativeBackgroundColorChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    // Tab and Backtab are keys for the program, never focus moves.
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

    // The frame-size change: terminal, caret and redraw follow the new size.
    virtual void frameSizeChanged(const QSize& size);
    // Whether more output waits to be fed after what is fed now; a view fed by hand has none.
    virtual bool moreOutputQueued() const { return false; }
    void becomeFirstResponder();
    void resignFirstResponder();
    // Both ends of the active selection as stored; none while nothing is selected.
    virtual std::optional<std::pair<Position, Position>> selectionEnds() const;

private:
    void setup();
    void observeWindowMainNotifications();
    void flushSyncOutput();
    void resizeTerminal(std::int64_t cols, std::int64_t rows);
    void noteLiveResizeEvent();
    // Binds the terminal to this view: delegate, scheduler, selection and search services.
    void bindTerminal();
    void deactivateSelection();
    // Output arrived: drops an active selection unless it shows the find hit.
    void deactivateSelectionForOutput();
    // The view's size changed: drops an active selection, unless it shows the find hit and the
    // terminal keeps its columns (only rows came or went: no cell moved). A find bar opening, a
    // header coming, a window made taller keep what was found.
    void deactivateSelectionForResize(std::int64_t columnsBefore);
    // After output: the find hit moves up by the lines that left the ring; it goes with them.
    void followFindHit();
    void invalidateSearch();
    // Places the progress bar and the find bar after a size change.
    void layoutOverlayBars();

    // Declared first so it outlives everything that holds its tasks.
    std::unique_ptr<MainLoopScheduler> ownScheduler_;
    MainLoopScheduler* scheduler_ = nullptr;
    std::function<std::uint64_t()> uptimeNanoseconds_;

    std::unique_ptr<Terminal> terminal_;
    std::shared_ptr<SelectionService> selection_;
    std::shared_ptr<SearchService> search_;
    TerminalViewDelegate* terminalDelegate_ = nullptr;

    std::unique_ptr<TextAttributeCache> attributeCache_;
    std::unique_ptr<TerminalPainter> painter_;
    std::unique_ptr<ScrollController> scrolling_;
    std::unique_ptr<MouseSelectionController> mouse_;
    std::unique_ptr<TerminalKeyboard> keyboard_;
    std::unique_ptr<TerminalTextInput> textInput_;
    std::unique_ptr<ClipboardPolicy> clipboard_;
    std::unique_ptr<FindController> find_;
    std::unique_ptr<ProgressReporter> progress_;
    std::unique_ptr<EditCommands> editCommands_;

    double lastLiveResizeReflow_ = 0;
    TerminalDebugView* debug_ = nullptr;
    bool pendingDisplay_ = false;
    std::unique_ptr<MainLoopScheduler::Task> pendingDisplayTask_;
    // When the last display update ran (the view's clock); none before the first.
    std::optional<std::uint64_t> lastDisplayUpdateNs_;
    // When the last frame finished drawing and how long it took (the view's clock).
    std::uint64_t lastFrameEndNs_ = 0;
    std::uint64_t lastFrameCostNs_ = 0;
    // Bytes fed since the last frame was drawn.
    std::uint64_t bytesSinceFrame_ = 0;
    void frameDrawn(std::uint64_t startNs);
    // A GL frame left to read once drawn: when its update began.
    std::optional<std::uint64_t> unreadFrameStartNs_;
    void gpuFrameRead();
    // The coalesced update's task: put off while a key typed into another widget awaits its echo.
    void performDisplayUpdateUnlessKeyWaits();
    std::unique_ptr<MainLoopScheduler::Task> syncEndRenderTimer_;
    std::uint64_t lastSyncOutputFlush_ = 0;
    bool inSyncSequence_ = false;
    std::int64_t syncSequenceSettleMs_ = 16;
    std::optional<Terminal::RowRange> dirtyRowRange_;
    // Cells the QPainter path drew without their glyphs, painted by the next display update.
    QRegion deferredCellsArea_;
    std::optional<QSizeF> cellDimension_;
    // The search hit the selection shows, in the buffer it was found in, and how many lines that
    // buffer had dropped from its ring then.
    struct FindHit {
        Position start;
        Position end;
        const Buffer* buffer = nullptr;
        std::int64_t linesTop = 0;
    };
    std::optional<FindHit> findHit_;
    CaretView* caretView_ = nullptr;
    bool fontSmoothing_ = true;
    double lineSpacing_ = 1;
    bool disableFullRedrawOnAnyChanges_ = false;
    FontSet fontSet_;
    QMetaObject::Connection focusWindowConnection_;
    std::optional<QColor> nativeFg_;
    std::optional<QColor> nativeBg_;
    bool settingFg_ = false;
    bool settingBg_ = false;
    bool useBrightColors_ = true;
    bool customBlockGlyphs_ = true;
    bool antiAliasCustomBlockGlyphs_ = false;
    QColor selectedTextBackgroundColor_;
    QColor selectedTextColor_;
    bool allowMouseReporting_ = true;
    LinkReporting linkReporting_ = LinkReporting::implicit;
    LinkHighlightMode linkHighlightMode_ = LinkHighlightMode::hoverWithModifier;
    bool notifyUpdateChanges_ = false;
    bool prefersArrowCursor_ = false;
    bool hasFocus_ = false;
    NotificationHandler onTerminalNotification_;

    bool useMetalRenderer_ = false;
    TerminalGpuView* metalView_ = nullptr;
    MetalBufferingMode metalBufferingMode_ = MetalBufferingMode::perRowPersistent;
    std::optional<double> metalScaleFactorOverride_;
    std::optional<Terminal::RowRange> metalDirtyRange_;
    bool pendingMetalDisplay_ = false;
    std::unique_ptr<MainLoopScheduler::Task> pendingMetalDisplayTask_;
    // A switch to the GPU path waits for the GL context, and who hears its result.
    bool metalRequested_ = false;
    std::vector<std::function<void(const std::expected<void, MetalError>&)>> metalRequestAnswers_;
    // The GL driver loads once the view has shown its program's first output, or a while after its
    // first frame when the program prints nothing.
    bool firstFramePainted_ = false;
    bool outputFed_ = false;
    bool driverLoadAsked_ = false;
    std::unique_ptr<MainLoopScheduler::Task> driverLoadTask_;
    // After a frame, with a switch waiting: the driver's load started, or its wait for output.
    void loadDriverWhenOutputShows(bool waitedEnough = false);
    void removeMetalView();
    void answerMetalRequest();

    // Live resize: a resize within `liveResizeSettleSeconds` of the previous one continues it.
    bool inLiveResize_ = false;
    std::unique_ptr<MainLoopScheduler::Task> liveResizeEndTask_;
};

} // namespace Marrowick
