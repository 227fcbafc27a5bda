/*
 * Draws a pane's header: a status slot on the left, a centred capsule with agent icon, title and
 * menu button, and a close button on the right. Data enters through setInputs, and the child
 * widgets read it back through their header pointer, so they need an update whenever it changes.
 * Hover, focus and flashing feed one animated highlight value. updateChrome derives insets and
 * window dragging from the header's position, and relayout places the children accordingly.
 */
#include "Kavrello/Panes/Views/ProcessHeaderView.h"

#include "Kavrello/Agents/AgentKind.h"
#include "Kavrello/Panes/TitleMarkup.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"
#include "Kavrello/Panes/Views/PaneChromeColors.h"
#include "Kavrello/Panes/Views/PaneChromeFonts.h"
#include "Kavrello/Panes/Views/TerminalPaneContextMenu.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellIconImage.h"
#include "Shell/WindowDragSurface.h"
#include "Shell/IconSetImage.h"

#include <QEnterEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QVariantAnimation>

namespace Kavrello {

using TerminalProcessDomain::ActivityStatus;
using namespace PaneChromeColors;

namespace {

constexpr double capsuleSpacing = 5;
constexpr double capsuleLeading = 9;
constexpr double capsuleTrailing = 2;
constexpr double capsuleVertical = 3;
constexpr double titlePixels = 11.5;
constexpr int menuSide = 16;

// Reads the picture from the application's resources on each call. A name without a file gives
// none, and the capsule then leaves the icon's place blank.
std::optional<Shell::ShellIconImage> agentAsset(const QString& name)
{
    QFile file(QStringLiteral(":/tolva/agents/") + name + QStringLiteral(".svg"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return Shell::ShellIconImage { Shell::ShellIconImage::Source::iconSet, name, file.readAll(), {} };
}

// Measuring, shortening and painting all take their font from here; a font chosen elsewhere would
// make the computed widths disagree with the drawn text.
QFont runFont(const TitleRun& run)
{
    QFont font = run.code ? PaneChromeFonts::monospaced(titlePixels) : PaneChromeFonts::system(titlePixels);
    if (run.bold)
        font.setWeight(QFont::Bold);
    font.setItalic(run.italic);
    return font;
}

double runsWidth(const QList<TitleRun>& runs)
{
    double width = 0;
    for (const TitleRun& run : runs)
        width += QFontMetricsF(runFont(run)).horizontalAdvance(run.text);
    return width;
}

// The text before an ellipsis: spaces at its end would only push the ellipsis away.
QString withoutTrailingSpaces(QString text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Where a run may be cut: between characters, never inside one.
QList<qsizetype> characterBoundaries(const QString& text)
{
    // The starting position 0 is left out and the last entry is the length of the text: "abc"
    // gives 1, 2, 3. A letter followed by a combining accent gives a single boundary after both.
    // Empty text gives an empty list.
    QList<qsizetype> boundaries;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        boundaries.append(at);
    return boundaries;
}

} // namespace

// ---- Status slot -------------------------------------------------------------------------------

class ProcessHeaderView::StatusIcon : public QWidget {
public:
    explicit StatusIcon(ProcessHeaderView* header)
        : QWidget(header)
        , header_(header)
        , fade_(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("kavrello.pane.header.status"));
        // Lets the pointer through to whatever lies below, so the window can also be dragged by
        // the status slot.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade_->setDuration(200);
        fade_->setEasingCurve(QEasingCurve::InOutQuad);
        fade_->setStartValue(0.0);
        fade_->setEndValue(1.0);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            opacity_ = value.toDouble();
            update();
        });
    }

    void setStatus(ActivityStatus status, bool animated)
    {
        // hasStatus_ tells the first call from a repeated one. Without it a first status of idle,
        // the initial value of status_, would be taken for no change.
        if (hasStatus_ && status == status_)
            return;
        const bool changed = hasStatus_;
        hasStatus_ = true;
        status_ = status;
        if (status == ActivityStatus::running) {
            // The spinner widget exists only while the status is running. The later tests of
            // spinner_ rely on the pointer becoming null once the widget is deleted.
            if (!header_->spinner_) {
                header_->spinner_ = new BrailleSpinner(this);
                header_->spinner_->setGeometry(0, 0, width(), height());
                header_->spinner_->show();
            }
        } else if (header_->spinner_) {
            delete header_->spinner_.data();
        }
        // The first status appears at once; later ones fade in from zero. Stopping first makes a
        // change during a fade start over.
        if (changed && animated) {
            fade_->stop();
            fade_->start();
        }
        update();
    }

    void resizeEvent(QResizeEvent*) override
    {
        if (header_->spinner_)
            header_->spinner_->setGeometry(0, 0, width(), height());
    }

    void paintEvent(QPaintEvent*) override
    {
        if (header_->spinner_) {
            // The spinner paints the character itself, so this only passes on the colour with the
            // fade worked in. Updating a translucent child repaints its parent as well; that ends
            // here because setColor ignores an unchanged colour.
            header_->spinner_->setColor(withOpacity(header_->statusColor(), 0.8 * opacity_));
            return;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(opacity_);
        const QColor tint = header_->statusColor();
        const double midY = height() / 2.0;
        // Icons sit at the left edge of the slot, centred vertically around midY.
        auto icon = [&](const char* id, double size, const char* fallback) {
            Shell::IconSetImage { QString::fromLatin1(id), size, QString::fromLatin1(fallback) }.draw(
                painter, QRectF(0, midY - size / 2, size, size), tint);
        };
        switch (status_) {
        case ActivityStatus::idle:
            painter.setPen(Qt::NoPen);
            painter.setBrush(withOpacity(tint, 0.3));
            painter.drawEllipse(QRectF(0, midY - 3, 6, 6));
            break;
        case ActivityStatus::running:
            break;
        case ActivityStatus::needsAttention:
            icon("hand", 13, "hand.raised.fill");
            break;
        case ActivityStatus::succeeded:
            icon("check", 13, "checkmark");
            break;
        case ActivityStatus::failed:
            icon("triangle-alert", 13, "exclamationmark.triangle.fill");
            break;
        case ActivityStatus::interrupted:
            icon("circle-slash", 12, "minus.circle");
            break;
        }
    }

private:
    ProcessHeaderView* header_;
    QVariantAnimation* fade_;
    bool hasStatus_ = false;
    ActivityStatus status_ = ActivityStatus::idle;
    double opacity_ = 1;
};

// ---- Menu button ---------------------------------------------------------------------------------

class ProcessHeaderView::MenuButton : public QWidget {
public:
    // The parent is the capsule, which positions the button, while `header` supplies the inputs
    // and opens the menu.
    explicit MenuButton(ProcessHeaderView* header, QWidget* parent)
        : QWidget(parent)
        , header_(header)
    {
        setObjectName(QStringLiteral("kavrello.pane.header.menu"));
        setToolTip(QStringLiteral("Split, add or move terminal"));
        setFixedSize(menuSide, menuSide);
        setAttribute(Qt::WA_Hover);
    }

    bool hovered = false;

    void enterEvent(QEnterEvent*) override
    {
        hovered = true;
        update();
    }
    void leaveEvent(QEvent*) override
    {
        hovered = false;
        update();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            header_->presentMenu();
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Three levels of emphasis: the pointer on the button itself, then a header that is
        // hovered, focused or flashing, then at rest.
        const bool lit = header_->inputs_.isFocused || header_->hovered_ || header_->inputs_.isFlashing;
        if (hovered) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 4, 4);
            painter.fillPath(path, withOpacity(primary().resolved(this), 0.10));
        }
        const QColor tint = hovered ? primary().resolved(this) : lit ? secondary().resolved(this) : tertiary().resolved(this);
        Shell::IconSetImage { QStringLiteral("ellipsis-vertical"), 11, QStringLiteral("ellipsis") }.draw(painter, QRectF(rect()), tint);
    }

private:
    ProcessHeaderView* header_;
};

// ---- Title capsule -------------------------------------------------------------------------------

class ProcessHeaderView::TitleCapsule : public QWidget {
public:
    explicit TitleCapsule(ProcessHeaderView* header)
        : QWidget(header)
        , header_(header)
    {
        setObjectName(QStringLiteral("kavrello.pane.header.title"));
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

    // The full title as parsed. It is shortened at paint time, so a wider header shows more
    // without new inputs.
    QList<TitleRun> runs;

    double iconWidth() const { return header_->agentIconName() ? 12 + capsuleSpacing : 0; }
    // The reserved width follows the same condition that setInputs uses to show the button, so a
    // hidden button takes no room from the title.
    double menuWidth() const { return header_->inputs_.onChromeAction ? capsuleSpacing + 2 + menuSide : 0; }
    double naturalWidth() const { return capsuleLeading + iconWidth() + runsWidth(runs) + menuWidth() + capsuleTrailing; }
    // The inverse of naturalWidth; the two must count the same parts. With icon and menu, a text
    // 100 wide needs 9 + 17 + 100 + 23 + 2 = 151, and a capsule of 151 leaves exactly 100. In a
    // very narrow capsule the result is negative, and elidedRuns then returns nothing.
    double textSpace() const { return width() - capsuleTrailing - menuWidth() - capsuleLeading - iconWidth(); }
    double naturalHeight() const
    {
        return std::max(QFontMetricsF(PaneChromeFonts::system(titlePixels)).height(), double(menuSide)) + 2 * capsuleVertical;
    }

    void resizeEvent(QResizeEvent*) override
    {
        // The capsule is created before the button, hence the test. The position is relative to
        // the capsule, so it needs renewing only when the capsule's size changes.
        if (header_->menuButton_)
            header_->menuButton_->move(int(width() - capsuleTrailing - menuSide), (height() - menuSide) / 2);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (header_->highlight_ > 0) {
            QPainterPath path;
            path.addRoundedRect(QRectF(rect()), 7, 7);
            painter.fillPath(path, withOpacity(primary().resolved(this), 0.07 * header_->highlight_));
        }
        double x = capsuleLeading;
        const double midY = height() / 2.0;
        if (const auto name = header_->agentIconName()) {
            const QColor tint = header_->agentIconColor();
            if (*name == u"terminal") {
                Shell::IconSetImage { {}, 11, QStringLiteral("terminal") }.draw(painter, QRectF(x, midY - 6, 12, 12), tint);
            } else if (const auto asset = agentAsset(*name)) {
                Shell::drawTemplateImage(painter, QRectF(x, midY - 6, 12, 12), *asset, tint);
            }
            // Advances even when no picture was found, because iconWidth has already counted this
            // space.
            x += 12 + capsuleSpacing;
        }
        const QColor textColor = primary().resolved(this);
        // One line, truncated at the tail with an ellipsis.
        for (const TitleRun& run : ProcessHeaderView::elidedRuns(runs, textSpace())) {
            const QFont font = runFont(run);
            const double advance = QFontMetricsF(font).horizontalAdvance(run.text);
            painter.setFont(font);
            painter.setPen(textColor);
            // The box is only as wide as the text's advance. Without TextDontClip, the slant of an
            // italic run could be cut off at its edge.
            painter.drawText(QRectF(x, 0, advance, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                run.text);
            x += advance;
        }
    }

private:
    ProcessHeaderView* header_;
};

// ---- Close button --------------------------------------------------------------------------------

class ProcessHeaderView::CloseButton : public QWidget {
public:
    explicit CloseButton(ProcessHeaderView* header)
        : QWidget(header)
        , header_(header)
    {
        setObjectName(QStringLiteral("kavrello.pane.header.close"));
        setToolTip(QStringLiteral("Close terminal"));
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && header_->isCloseShown() && header_->inputs_.onClose)
            header_->inputs_.onClose();
    }

    void paintEvent(QPaintEvent*) override
    {
        // The widget keeps its slot and merely draws nothing, so the layout does not shift when
        // the pointer enters the header.
        if (!header_->isCloseShown())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double side = 10;
        Shell::IconSetImage { {}, side, QStringLiteral("xmark") }.draw(
            painter, QRectF(width() - side - 2, (height() - side) / 2, side, side), secondary().resolved(this));
    }

private:
    ProcessHeaderView* header_;
};

// ---- Header ----------------------------------------------------------------------------------------

ProcessHeaderView::ProcessHeaderView(QWidget* parent)
    : QWidget(parent)
    , highlightAnimation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("kavrello.pane.header"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    highlightAnimation_->setDuration(120);
    highlightAnimation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(highlightAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        highlight_ = value.toDouble();
        capsule_->update();
    });
    // The order matters: the menu button takes the capsule as its parent, and setInputs below uses
    // all four children.
    statusIcon_ = new StatusIcon(this);
    capsule_ = new TitleCapsule(this);
    menuButton_ = new MenuButton(this, capsule_);
    closeButton_ = new CloseButton(this);
    setInputs({});
}

ProcessHeaderView::~ProcessHeaderView() = default;

QWidget* ProcessHeaderView::menuButton() const
{
    // isVisibleTo asks whether the button would show if the header did, so the answer is also
    // right before the header is first shown.
    return menuButton_->isVisibleTo(const_cast<ProcessHeaderView*>(this)) ? menuButton_ : nullptr;
}

QWidget* ProcessHeaderView::closeButton() const
{
    return closeButton_;
}

void ProcessHeaderView::setInputs(Inputs inputs)
{
    // Must be compared before the new inputs replace the old ones. Everything below reads inputs_,
    // so the assignment comes before the children are refreshed.
    const bool statusChanged = inputs.dto.status != inputs_.dto.status;
    inputs_ = std::move(inputs);
    capsule_->runs = parseTitleMarkup(inputs_.dto.title);
    menuButton_->setVisible(bool(inputs_.onChromeAction));
    statusIcon_->setStatus(inputs_.dto.status, statusChanged);
    if (spinner_)
        spinner_->setColor(withOpacity(statusColor(), 0.8));
    closeButton_->setAttribute(Qt::WA_TransparentForMouseEvents, !isCloseShown());
    updateHighlight();
    updateChrome();
    // updateChrome lays out only when the insets change, but a new title or menu button can change
    // the capsule's width by itself.
    relayout();
    update();
    // Repaints are requested explicitly because a child whose geometry stayed the same would
    // otherwise keep its old picture.
    statusIcon_->update();
    capsule_->update();
    closeButton_->update();
}

bool ProcessHeaderView::isCloseShown() const
{
    // Painting, clicking and mouse transparency all depend on this. Whoever changes one of its two
    // parts must also renew the button's transparency attribute, as setInputs and setHovered do.
    return inputs_.showsClose && hovered_;
}

// The whole title with its markup removed, whatever the width; visibleTitle gives the text that
// fits at present.
QString ProcessHeaderView::displayedTitle() const
{
    QString text;
    for (const TitleRun& run : capsule_->runs)
        text += run.text;
    return text;
}

QString ProcessHeaderView::visibleTitle() const
{
    QString text;
    for (const TitleRun& run : elidedRuns(capsule_->runs, capsule_->textSpace()))
        text += run.text;
    return text;
}

QList<TitleRun> ProcessHeaderView::elidedRuns(const QList<TitleRun>& runs, double width)
{
    // Past this point the title is known to be too long, so room for an ellipsis is set aside from
    // the first run on.
    if (runsWidth(runs) <= width)
        return runs;
    static const QString ellipsis = QStringLiteral("\u2026");
    QList<TitleRun> kept;
    double used = 0;
    for (const TitleRun& run : runs) {
        const QFontMetricsF metrics(runFont(run));
        // The ellipsis is measured in the font of the run that would carry it. With a width of
        // 100, 60 used and an ellipsis of 10, this run may take 30.
        const double room = width - used - metrics.horizontalAdvance(ellipsis);
        // The previous run was accepted with room for an ellipsis in its own font, so it can still
        // take one after the loop.
        if (room < 0)
            break;
        const double whole = metrics.horizontalAdvance(run.text);
        if (whole <= room) {
            kept.append(run);
            used += whole;
            continue;
        }
        // The longest start of this run that leaves room for the ellipsis.
        const QList<qsizetype> boundaries = characterBoundaries(run.text);
        qsizetype low = 0;
        qsizetype high = boundaries.size();
        while (low < high) {
            // A binary search over character counts: `low` characters are known to fit, and more
            // than `high` are known not to. Rounding up makes `low = middle` always advance,
            // otherwise the loop could stall. With 5 characters of which 3 fit, it tries 3, then
            // 4, and ends at 3.
            const qsizetype middle = (low + high + 1) / 2;
            if (metrics.horizontalAdvance(run.text.left(boundaries[middle - 1])) <= room)
                low = middle;
            else
                high = middle - 1;
        }
        TitleRun cut = run;
        // When no character fits, the run becomes the ellipsis alone, in its own style.
        cut.text = withoutTrailingSpaces(low == 0 ? QString() : run.text.left(boundaries[low - 1])) + ellipsis;
        kept.append(cut);
        return kept;
    }
    // Not even an ellipsis fits, so nothing is drawn.
    if (kept.isEmpty())
        return {};
    // The last whole run takes the ellipsis when the next could not even start.
    kept.last().text = withoutTrailingSpaces(kept.last().text) + ellipsis;
    return kept;
}

QRect ProcessHeaderView::titleCapsuleGeometry() const
{
    return capsule_->geometry();
}

// Idle and interrupted share the neutral colour after the switch. Running is blue for an agent and
// neutral for a plain command. The widget is needed to pick the dark or light variant.
QColor ProcessHeaderView::statusTint(ActivityStatus status, bool isAgent, const QWidget* widget)
{
    switch (status) {
    case ActivityStatus::running:
        return isAgent ? blue().resolved(widget) : secondary().resolved(widget);
    case ActivityStatus::needsAttention:
        return orange().resolved(widget);
    case ActivityStatus::succeeded:
        return green().resolved(widget);
    case ActivityStatus::failed:
        return red().resolved(widget);
    case ActivityStatus::idle:
    case ActivityStatus::interrupted:
        break;
    }
    return secondary().resolved(widget);
}

QColor ProcessHeaderView::statusColor() const
{
    return statusTint(inputs_.dto.status, inputs_.dto.isAgent, this);
}

QColor ProcessHeaderView::agentIconColor() const
{
    return statusTint(inputs_.dto.status, inputs_.dto.isAgent, this);
}

std::optional<QString> ProcessHeaderView::agentIconName(const std::optional<QString>& agentName)
{
    if (!agentName)
        return std::nullopt;
    // The agent pictures are the palette's; a plain terminal shows the terminal symbol here.
    const AgentKind kind = agentKindFromProcessName(*agentName);
    // The capsule's painting compares against this exact "terminal" to draw a symbol; other names
    // are looked up as picture files.
    return kind == AgentKind::plainTerminal ? QStringLiteral("terminal") : assetImageName(kind);
}

std::optional<QString> ProcessHeaderView::agentIconName() const
{
    return agentIconName(inputs_.dto.agentName);
}

void ProcessHeaderView::presentMenu()
{
    if (!inputs_.onChromeAction)
        return;
    std::optional<TerminalChromeAction> chosen;
    // The menu is a child of the header and dies with it if the pane closes while the menu is
    // open. The guarded pointer is then null, and the delete below does nothing.
    QPointer<QMenu> menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("kavrello.pane.header.menu.popup"));
    TerminalPaneContextMenu::populate(*menu, paneMenuEntries(inputs_.availableMoves, inputs_.canMoveToNewTab), chosen);
    // The menu opens with its corner at the button's lower left, in screen coordinates.
    const QPoint at = menuButton_->mapToGlobal(QPoint(0, menuButton_->height()));
    QPointer<ProcessHeaderView> self(this);
    const auto perform = inputs_.onChromeAction;
    TerminalPaneContextMenu::exec()(*menu, at);
    delete menu.data();
    // The action may close this pane and this header with it: the callback was copied first.
    if (chosen && perform)
        perform(*chosen);
}

QSize ProcessHeaderView::sizeHint() const
{
    // Adds up the same parts that relayout subtracts. Rounding the capsule up keeps a fractional
    // text width from being shortened at the preferred size.
    return { 2 * horizontalPadding + 2 * slotWidth + 2 * spacing + int(std::ceil(capsule_->naturalWidth())), minimumHeight };
}

QSize ProcessHeaderView::minimumSizeHint() const
{
    // A minimum width of 0 lets a layout squeeze the header freely; the title shortens and finally
    // disappears.
    return { 0, minimumHeight };
}

void ProcessHeaderView::relayout()
{
    const int h = height();
    const int left = horizontalPadding + int(std::round(chrome_.leadingInset));
    const int right = width() - horizontalPadding - int(std::round(chrome_.trailingInset));
    statusIcon_->setGeometry(left, 0, slotWidth, h);
    closeButton_->setGeometry(right - slotWidth, 0, slotWidth, h);
    // Equal slots on both sides keep the capsule centred whether or not the close button shows.
    const int innerLeft = left + slotWidth + spacing;
    const int innerRight = right - slotWidth - spacing;
    // Becomes 0 when the slots leave no space, so the capsule never gets a negative width. Between
    // 40 and 360 there are 320 available: a capsule of 151 starts at 40 + 169 / 2 = 124, in whole
    // pixels.
    const int available = std::max(0, innerRight - innerLeft);
    const int capsuleWidth = std::min(available, int(std::ceil(capsule_->naturalWidth())));
    const int capsuleHeight = std::min(h, int(std::ceil(capsule_->naturalHeight())));
    capsule_->setGeometry(innerLeft + (available - capsuleWidth) / 2, (h - capsuleHeight) / 2, capsuleWidth, capsuleHeight);
    if (dragSurface_) {
        dragSurface_->setGeometry(rect());
        // The surface covers the whole header, so it must stay below the other children, or it
        // would take the clicks meant for the menu and close buttons.
        dragSurface_->lower();
    }
}

void ProcessHeaderView::updateChrome()
{
    HeaderChrome next;
    // Without drag space, or when the header is itself the window, the default chrome applies: no
    // insets and no dragging.
    if (inputs_.windowDragSpace && window() != this) {
        const QPoint origin = mapTo(window(), QPoint(0, 0));
        next = HeaderChrome::compute(QRectF(origin, QSizeF(size())));
    }
    if (next != chrome_) {
        chrome_ = next;
        relayout();
    }
    const bool drags = inputs_.windowDragSpace && chrome_.atTop;
    if (drags && !dragSurface_) {
        dragSurface_ = new Shell::WindowDragSurface(this);
        dragSurface_->setObjectName(QStringLiteral("kavrello.pane.header.drag"));
        dragSurface_->setDoubleClickZooms(true);
        dragSurface_->setGeometry(rect());
        dragSurface_->lower();
        // A child created after its parent is already visible stays hidden until shown explicitly.
        dragSurface_->show();
    } else if (!drags && dragSurface_) {
        delete dragSurface_.data();
    }
}

void ProcessHeaderView::updateHighlight()
{
    const double target = (inputs_.isFocused || hovered_ || inputs_.isFlashing) ? 1.0 : 0.0;
    // Nothing to do if the animation already runs towards this target, or, below, if it rests
    // there. Restarting on each call would stretch the fade when inputs arrive quickly.
    if (highlightAnimation_->state() == QAbstractAnimation::Running && highlightAnimation_->endValue().toDouble() == target)
        return;
    if (highlight_ == target && highlightAnimation_->state() != QAbstractAnimation::Running)
        return;
    highlightAnimation_->stop();
    // Starts from the current value, so a reversal does not jump: leaving at 0.6 fades from 0.6 to
    // 0.
    highlightAnimation_->setStartValue(highlight_);
    highlightAnimation_->setEndValue(target);
    highlightAnimation_->start();
}

void ProcessHeaderView::setHovered(bool hovered)
{
    if (hovered_ == hovered)
        return;
    hovered_ = hovered;
    // While the close button is not shown, clicks pass through it to what lies beneath; this has
    // to follow each hover change. The capsule needs no update here, since the highlight animation
    // repaints it.
    closeButton_->setAttribute(Qt::WA_TransparentForMouseEvents, !isCloseShown());
    updateHighlight();
    closeButton_->update();
    menuButton_->update();
}

void ProcessHeaderView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), paneChromeBackground().resolved(this));
}

void ProcessHeaderView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The insets are settled first so that the layout uses them. The second call is still needed,
    // because updateChrome skips the layout when the insets stay the same.
    updateChrome();
    relayout();
}

void ProcessHeaderView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A move can bring the header to the top of the window or away from it without changing its
    // size.
    updateChrome();
}

void ProcessHeaderView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The header may have been placed in another window while hidden, so its position is worked
    // out again.
    updateChrome();
}

void ProcessHeaderView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    setHovered(true);
}

void ProcessHeaderView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // Qt sends no leave event when the pointer passes from a widget to its child, so the header
    // stays hovered over the capsule and the close button.
    setHovered(false);
}

} // namespace Kavrello
