/*
 * Draws the first-run tour one step at a time and moves between steps by click or key. The step
 * index lives in the settings store: the buttons, dots and keys write it through
 * setSelectedIndex(), and refresh() rebuilds the step's content, dots and button from what is
 * stored. shownIndex_ remembers the step last drawn, so the settings observer and the writer
 * itself do not build the same step twice. While the view is shown, an application-wide event
 * filter catches the tour's keys; it goes when the view is hidden or destroyed. Step views are
 * reported to telemetry from the first show on.
 */
#include "Kavrello/Onboarding/KavrelloOnboardingView.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Onboarding/KavrelloFirstRunWindowSizer.h"
#include "Kavrello/Onboarding/KavrelloOnboardingDemoViews.h"
#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Settings/SettingsKeys.h"
#include "Settings/SettingsStore.h"
#include "Settings/Telemetry.h"
#include "Shell/ShellIconImage.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace Kavrello {

namespace {

// Writes the alpha as a fraction with three decimals: black at 0.06 becomes "rgba(0, 0, 0,
// 0.060)".
QString cssColor(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF(), 0, 'f', 3);
}

// The step title: one line, shrunk to at most 0.7 of its size to fit, filled with the foreground
// fading to 0.58 towards the bottom.
class OnboardingTitle : public QWidget {
public:
    OnboardingTitle(QString text, QWidget* parent)
        : QWidget(parent)
        , text_(std::move(text))
        , font_(resourceFont(QStringLiteral("Hanken Grotesk"), 38, 760))
    {
        // Absolute spacing is a fixed distance per character, so it stays at -0.6 when
        // paintEvent() shrinks the font.
        font_.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
        setAccessibleName(text_);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The height comes from the unshrunk font, so a long title that is drawn smaller takes as
        // much room as a short one.
        setFixedHeight(int(std::ceil(QFontMetricsF(font_).height())));
    }
    const QString& text() const { return text_; }

protected:
    // Fits the text anew on each paint from the current width, working on a copy so that font_
    // keeps the full size to shrink from.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QFont font = font_;
        const double natural = QFontMetricsF(font).horizontalAdvance(text_);
        if (natural > width() && natural > 0) {
            // With 600 points of width and a text 750 wide the scale is 0.8, which takes a
            // 38-pixel font to 30 (30.4 rounded down, so that rounding does not widen the text
            // again). Below 0.7 the text stops shrinking, however narrow the widget.
            const double scale = std::max(0.7, width() / natural);
            font.setPixelSize(std::max(1, int(std::floor(font_.pixelSize() * scale))));
        }
        painter.setFont(font);
        const QColor foreground = KavrelloColors::primaryText().resolved(this);
        QLinearGradient fill(0, 0, 0, height());
        fill.setColorAt(0, foreground);
        fill.setColorAt(1, withOpacity(foreground, 0.58));
        // QPainter draws text with the pen, not the brush, so the gradient has to be the pen's
        // brush to colour the letters.
        painter.setPen(QPen(QBrush(fill), 1));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text_);
    }

private:
    QString text_;
    QFont font_;
};

// One dot per step: wide and solid for the current one.
class OnboardingStepDot : public QAbstractButton {
public:
    // `current` is fixed for the dot's lifetime, as is the size that follows from it; a change of
    // step replaces the dots instead of updating them.
    OnboardingStepDot(bool current, QWidget* parent)
        : QAbstractButton(parent)
        , current_(current)
    {
        setCursor(Qt::PointingHandCursor);
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(current ? 22 : 7, 7);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QColor foreground = KavrelloColors::primaryText().resolved(this);
        painter.setBrush(current_ ? foreground : withOpacity(foreground, 0.18));
        // Half the height of 7 as radius makes the small dot a circle and the wide one a capsule.
        painter.drawPath(roundedPath(rect(), 3.5));
    }

private:
    bool current_;
};

QFont buttonFont()
{
    return resourceFont(QStringLiteral("Hanken Grotesk"), 13, 600);
}

} // namespace

// Built once, on the first call, in the order of the tour; the stored step index is a position in
// this list, so reordering or inserting steps changes what a stored index means. The shortcuts in
// the texts are looked up on that first call and kept for the rest of the run, as are the random
// ids.
const QList<KavrelloOnboardingStep>& onboardingSteps()
{
    static const QList<KavrelloOnboardingStep> steps {
        { QUuid::createUuid(), KavrelloOnboardingStepKind::standard, KavrelloOnboardingDemo::panes,
            QStringLiteral("Made for command-heavy work."),
            QStringLiteral("Several shells side by side \u2014 servers, builds, logs \u2014 with the project context one keystroke away. "
                           "No tab archaeology."),
            { { QStringLiteral("rectangle.split.2x1"), QStringLiteral("Split panes per task") },
                { QStringLiteral("folder"), QStringLiteral("cwd follows the workspace") },
                { QStringLiteral("keyboard"), QStringLiteral("Keyboard-first navigation") } } },
        { QUuid::createUuid(), KavrelloOnboardingStepKind::standard, KavrelloOnboardingDemo::palette,
            QStringLiteral("Everything is one %1 away.").arg(KavrelloPaletteDemo::chord()),
            QStringLiteral("Workspace tabs keep projects apart. The command palette and the editor companion keep you in flow, next to the shell."),
            { { QStringLiteral("rectangle.stack"), QStringLiteral("Workspace tabs") },
                { QStringLiteral("command"), QStringLiteral("Command palette") },
                { QStringLiteral("doc.text"), QStringLiteral("Editor companion") } } },
        { QUuid::createUuid(), KavrelloOnboardingStepKind::ready, KavrelloOnboardingDemo::none, QStringLiteral("You're all set."),
            QStringLiteral("Start Tolva in a project folder and it opens there as your workspace; cd in its terminals and the workspace "
                           "follows them. New Workspace Area (%1) starts another.")
                .arg(KavrelloKeyBinding::shortcutDisplay(KavrelloCommand::CreateWorkspaceArea {}, KavrelloKeyContext::terminal).value_or(QString())),
            { { QStringLiteral("wifi.slash"), QStringLiteral("Works offline") },
                { QStringLiteral("sparkles"), QStringLiteral("Update notices") } } },
    };
    return steps;
}

// The name telemetry gets for a step. The ready kind is tested first and wins over any demo; a
// standard step is named after its demo, or "standard" if it has none.
QString onboardingStepName(const KavrelloOnboardingStep& step)
{
    if (step.kind == KavrelloOnboardingStepKind::ready)
        return QStringLiteral("ready");
    switch (step.demo) {
    case KavrelloOnboardingDemo::panes:
        return QStringLiteral("panes");
    case KavrelloOnboardingDemo::palette:
        return QStringLiteral("palette");
    case KavrelloOnboardingDemo::none:
        break;
    }
    return QStringLiteral("standard");
}

// The size is fixed here, once, from the text, the font and the trailing mark, so text and font
// must be set before sizeHint() is asked. A button that needs another text is replaced by a new
// one, as refresh() does.
KavrelloOnboardingPrimaryButton::KavrelloOnboardingPrimaryButton(const QString& text, Trailing trailing, QWidget* parent)
    : QAbstractButton(parent)
    , trailing_(trailing)
{
    setText(text);
    setFont(buttonFont());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

// Adds up the row that paintEvent() draws: 16 margin, text, 9 gap, trailing mark (19 for the
// badge, 13 for the arrow), 16 margin. A text 60 wide with a badge gives 120, with an arrow 114.
// The 16, 9, 19 and 13 are repeated in paintEvent() and must change together with these.
QSize KavrelloOnboardingPrimaryButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double trailing = trailing_ == Trailing::returnBadge ? 19 : 13;
    return QSize(int(std::ceil(16 + metrics.horizontalAdvance(text()) + 9 + trailing + 16)), int(std::ceil(std::max(metrics.height(), 19.0) + 18)));
}

// Paints with the colours swapped, the text colour as fill and the window background for the
// label, so the button stands out from the window in either scheme.
void KavrelloOnboardingPrimaryButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = KavrelloColors::primaryText().resolved(this);
    const QColor background = KavrelloColors::windowBackground().resolved(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(foreground, isDown() ? 0.78 : 1.0));
    painter.drawPath(roundedPath(rect(), 9));
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(text());
    painter.setFont(font());
    painter.setPen(background);
    // The extra point of width leaves room for rounding, so the last letter is not cut off.
    painter.drawText(QRectF(16, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    const double x = 16 + textWidth + 9;
    if (trailing_ == Trailing::returnBadge) {
        const QRectF badge(x, (height() - 19) / 2.0, 19, 19);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(background, 0.1));
        painter.drawPath(roundedPath(badge, 5));
        // The inset of 4.5 on each side leaves a 10 by 10 symbol in the 19-point badge. If there
        // is no such symbol the badge is drawn empty.
        if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("return"), QString()))
            Shell::drawTemplateImage(painter, badge.adjusted(4.5, 4.5, -4.5, -4.5), *image, withOpacity(background, 0.55));
    } else if (const auto image = Shell::makeSystemSymbolImage(QStringLiteral("arrow.right"), QString())) {
        Shell::drawTemplateImage(painter, QRectF(x, (height() - 13) / 2.0, 13, 13), *image, background);
    }
}

// Builds the frame that stays for the whole tour: header, content slot, and footer with a dot row
// and an action row. refresh() fills the parts that differ from step to step. `onFinish` may be
// empty.
KavrelloOnboardingView::KavrelloOnboardingView(std::function<void()> onFinish, Settings::SettingsStore& settings, QWidget* parent)
    : QWidget(parent)
    , onFinish_(std::move(onFinish))
    , settings_(settings)
{
    setObjectName(QStringLiteral("kavrello.onboarding"));
    setFocusPolicy(Qt::StrongFocus);
    // Created before the column so that it lies beneath it: later siblings are stacked on top.
    canvas_ = new KavrelloOnboardingCanvas(this);
    sizer_ = new KavrelloFirstRunWindowSizer(this);

    column_ = new QWidget(this);
    // setGeometry() in resizeEvent() is held to these limits too, so in a narrower view the column
    // keeps its minimum width.
    column_->setMinimumSize(KavrelloFirstRunWindowSizer::minimumContentSize.width(), 0);
    column_->setMaximumSize(KavrelloFirstRunWindowSizer::maximumContentSize);
    auto* layout = new QVBoxLayout(column_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(30, 22, 30, 0);
    header->setSpacing(0);
    auto* icon = new QLabel(column_);
    icon->setFixedSize(24, 24);
    const QIcon applicationIcon = QApplication::windowIcon();
    // Without an application icon a terminal symbol is drawn in the text colour; if that is
    // missing too, the label stays empty but keeps its 24 points.
    if (!applicationIcon.isNull())
        icon->setPixmap(applicationIcon.pixmap(24, 24));
    else if (const auto symbol = Shell::makeSystemSymbolImage(QStringLiteral("terminal"), QString()))
        icon->setPixmap(Shell::templatePixmap(*symbol, QSizeF(24, 24), devicePixelRatioF(), KavrelloColors::primaryText().resolved(this)));
    header->addWidget(icon);
    header->addSpacing(9);
    auto* name = new QLabel(QStringLiteral("Tolva"), column_);
    name->setFont(resourceFont(QStringLiteral("Geist Mono"), 13, 600));
    header->addWidget(name);
    header->addStretch(1);
    counter_ = new QLabel(column_);
    counter_->setObjectName(QStringLiteral("kavrello.onboarding.counter"));
    counter_->setFont(resourceFont(QStringLiteral("Geist Mono"), 11, 600));
    header->addWidget(counter_);
    layout->addLayout(header);

    layout->addSpacing(8);
    // This stretch and its equal below the slot share the spare height, which centres the step
    // vertically with at least 8 points on either side.
    layout->addStretch(1);
    contentSlot_ = new QWidget(column_);
    auto* slotLayout = new QVBoxLayout(contentSlot_);
    slotLayout->setContentsMargins(40, 0, 40, 0);
    layout->addWidget(contentSlot_);
    layout->addSpacing(8);
    layout->addStretch(1);

    auto* footerBox = new QWidget(column_);
    // 44 for the row of dots and buttons plus the 22 of the bottom margin set below.
    footerBox->setMinimumHeight(44 + 22);
    auto* footer = new QHBoxLayout(footerBox);
    footer->setContentsMargins(30, 0, 30, 22);
    footer->setSpacing(14);
    dotRow_ = new QWidget(footerBox);
    auto* dotLayout = new QHBoxLayout(dotRow_);
    dotLayout->setContentsMargins(0, 0, 0, 0);
    dotLayout->setSpacing(7);
    footer->addWidget(dotRow_);
    footer->addStretch(1);
    actions_ = new QHBoxLayout;
    actions_->setSpacing(10);
    footer->addLayout(actions_);
    layout->addWidget(footerBox);

    // Runs for changes from any writer of the setting, not just this view. It compares clamped
    // indexes: with three steps, a stored 2 changed to 9 still shows the last step, so nothing is
    // rebuilt or reported. Changes before the first show are drawn but not reported, as
    // showEvent() reports the step then on screen.
    settings_.observe(Settings::SettingsKeys::onboardingStep.key(), this, [this] {
        if (currentIndex() == shownIndex_)
            return;
        refresh();
        if (didShow_)
            reportStepViewed();
    });
    // Has to come last, since it fills the counter, slot and rows created above.
    refresh();
}

// Covers a view destroyed while its filter is still installed; after a hide this does nothing.
KavrelloOnboardingView::~KavrelloOnboardingView()
{
    removeTourKeyMonitor();
}

int KavrelloOnboardingView::stepCount()
{
    return int(onboardingSteps().size());
}

// The stored index as it is, possibly outside the steps. The setting is 64 bits wide and is
// limited to the range of int before the cast; a plain cast would wrap 4294967297 to 1 and show a
// step nobody chose.
int KavrelloOnboardingView::selectedIndex() const
{
    const qint64 stored = settings_.read(Settings::SettingsKeys::onboardingStep);
    return int(std::clamp<qint64>(stored, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The index to use for looking up a step: with three steps, a stored 7 gives 2 and a stored -3
// gives 0. Needs at least one step, as std::clamp requires the lower bound not to exceed the
// upper.
int KavrelloOnboardingView::currentIndex() const
{
    return std::clamp(selectedIndex(), 0, stepCount() - 1);
}

QString KavrelloOnboardingView::counterText() const
{
    return QStringLiteral("%1 / %2").arg(currentIndex() + 1).arg(stepCount());
}

// Writes `index` without checking its range; the callers do that.
void KavrelloOnboardingView::setSelectedIndex(int index)
{
    // Written through at once; the observer redraws and reports the change.
    (void)settings_.setInt(Settings::SettingsKeys::onboardingStep.key(), index);
    // If the observer has already run during the write, shownIndex_ matches and the step is not
    // built a second time.
    if (currentIndex() != shownIndex_)
        refresh();
}

// Does nothing on the last step: from index 2 of three steps, next is 3 and is not written.
void KavrelloOnboardingView::advance()
{
    const int next = selectedIndex() + 1;
    if (next >= 0 && next < stepCount())
        setSelectedIndex(next);
}

// An index outside the steps is ignored, not moved to the nearest one.
void KavrelloOnboardingView::goToStep(int index)
{
    if (index >= 0 && index < stepCount())
        setSelectedIndex(index);
}

// Just calls the callback; the stored step and the view's visibility are left to it. The test
// matters because calling an empty std::function throws.
void KavrelloOnboardingView::finish()
{
    if (onFinish_)
        onFinish_();
}

// A filter on the application sees a key press before the widget it is meant for, so the tour's
// keys work whichever part of the window has the focus.
void KavrelloOnboardingView::installTourKeyMonitor()
{
    if (keyMonitorInstalled_)
        return;
    qApp->installEventFilter(this);
    keyMonitorInstalled_ = true;
}

// May be called repeatedly: both hideEvent() and the destructor do, and the flag makes the second
// call do nothing.
void KavrelloOnboardingView::removeTourKeyMonitor()
{
    if (!keyMonitorInstalled_)
        return;
    qApp->removeEventFilter(this);
    keyMonitorInstalled_ = false;
}

// Returns true if the press was used by the tour, which keeps it from its receiver, and false to
// let it go on as usual.
bool KavrelloOnboardingView::handleTourKeyDown(QObject* receiver, const QKeyEvent& event)
{
    // A dialog or menu open in front of the tour keeps its keys.
    if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
        return false;
    // Only presses in the tour's own window: keys typed in Settings or another window are theirs.
    const auto* target = qobject_cast<const QWidget*>(receiver);
    // Qt also passes key presses through the QWindow behind the widgets. That is not a QWidget, so
    // the cast gives null and the press is acted on when it reaches the widget itself.
    if (target == nullptr || target->window() != window() || !isVisible())
        return false;
    // KeypadModifier is left out of the mask on purpose of use: Enter on the number pad carries
    // it, as do the arrow keys on macOS, and both must still work.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier))
        return false;
    const int index = currentIndex();
    switch (event.key()) {
    case Qt::Key_Right:
        // With no further step the press is not consumed and goes on to the widget it was sent to;
        // Left does the same on the first step.
        if (selectedIndex() >= stepCount() - 1)
            return false;
        advance();
        return true;
    case Qt::Key_Left:
        if (selectedIndex() <= 0)
            return false;
        if (selectedIndex() - 1 < stepCount())
            setSelectedIndex(selectedIndex() - 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Return does what the step's button does: it ends the tour on the ready step and advances
        // on the others.
        if (onboardingSteps()[index].kind == KavrelloOnboardingStepKind::ready)
            finish();
        else
            advance();
        return true;
    default:
        return false;
    }
}

bool KavrelloOnboardingView::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, because this filter receives events of all kinds and the
    // cast to QKeyEvent is valid just for key events.
    if (keyMonitorInstalled_ && event->type() == QEvent::KeyPress && handleTourKeyDown(watched, static_cast<QKeyEvent&>(*event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void KavrelloOnboardingView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A stored index outside the steps (a negative one, or one left by a longer tour) is put
    // back in range and written, even when it did not change.
    setSelectedIndex(currentIndex());
    installTourKeyMonitor();
    // One report for the first show; hiding and showing the view again adds none. The flag is set
    // after the index is put in range, so the observer cannot report the same step before this
    // does.
    if (!didShow_) {
        didShow_ = true;
        reportStepViewed();
    }
}

// Once hidden, the view no longer sees the rest of the application's key presses.
void KavrelloOnboardingView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    removeTourKeyMonitor();
}

// The background fills the whole view, while the column stops at its maximum size and is centred:
// a view 200 points wider than that leaves 100 on each side.
void KavrelloOnboardingView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    canvas_->setGeometry(rect());
    const QSize size = rect().size().boundedTo(KavrelloFirstRunWindowSizer::maximumContentSize);
    column_->setGeometry(QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
}

// The number sent is the stored index, counted from 0; the name is looked up with the clamped one,
// which cannot fall outside the list.
void KavrelloOnboardingView::reportStepViewed()
{
    Settings::captureTelemetryEvent(QStringLiteral("onboarding_step_viewed"),
        { { QStringLiteral("step"), selectedIndex() }, { QStringLiteral("step_name"), onboardingStepName(onboardingSteps()[currentIndex()]) } },
        settings_);
}

// Builds a step's picture, title, subtitle and pills under one widget, so that deleting it removes
// them all. The caller puts the result in the slot's layout, shows it and deletes it on the next
// change.
QWidget* KavrelloOnboardingView::makeStepContent(const KavrelloOnboardingStep& step)
{
    auto* content = new QWidget(contentSlot_);
    content->setObjectName(QStringLiteral("kavrello.onboarding.step"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(26);
    QWidget* picture = nullptr;
    // The kind decides before the demo. A step that is neither ready nor shows panes gets the
    // palette picture.
    if (step.kind == KavrelloOnboardingStepKind::ready)
        picture = new KavrelloReadyHero(content);
    else if (step.demo == KavrelloOnboardingDemo::panes)
        picture = new KavrelloPanesDemo(content);
    else
        picture = new KavrelloPaletteDemo(content);
    layout->addWidget(picture, 0, Qt::AlignHCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(12);
    texts->addWidget(new OnboardingTitle(step.title, content));
    auto* subtitle = new QLabel(step.subtitle, content);
    subtitle->setObjectName(QStringLiteral("kavrello.onboarding.subtitle"));
    subtitle->setFont(resourceFont(QStringLiteral("Hanken Grotesk"), 14.5, 440));
    subtitle->setWordWrap(true);
    subtitle->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Every line of the text shows: the column's layout gives a centred label no height for
    // its width of its own.
    subtitle->setFixedWidth(560);
    // Measures the wrapped text at the label's own width and font, so the font must be set first
    // and both uses of 560 must agree. The 10000 is just room to wrap into, not a height that is
    // used.
    subtitle->setFixedHeight(QFontMetrics(subtitle->font())
                                 .boundingRect(QRect(0, 0, 560, 10000), Qt::TextWordWrap | Qt::AlignHCenter, step.subtitle)
                                 .height());
    subtitle->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(KavrelloColors::secondaryText().resolved(this))));
    texts->addWidget(subtitle, 0, Qt::AlignHCenter);
    layout->addLayout(texts);

    auto* pills = new QHBoxLayout;
    pills->setSpacing(10);
    pills->addStretch(1);
    for (const KavrelloOnboardingFeature& feature : step.features)
        pills->addWidget(new KavrelloFeaturePill(feature.icon, feature.text, content));
    pills->addStretch(1);
    layout->addLayout(pills);
    return content;
}

// Rebuilds all that depends on the step from the stored index. It does not write the setting or
// report anything, so it can be called whenever the picture must match the store.
void KavrelloOnboardingView::refresh()
{
    const int index = currentIndex();
    // -1 means nothing has been drawn yet, so the first step appears without a fade.
    const bool changed = shownIndex_ != -1 && shownIndex_ != index;
    shownIndex_ = index;
    const KavrelloOnboardingStep& step = onboardingSteps()[index];
    const QColor foreground = KavrelloColors::primaryText().resolved(this);

    counter_->setText(counterText());
    counter_->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 11px; padding: 5px 10px;")
                                .arg(cssColor(KavrelloColors::secondaryText().resolved(this)), cssColor(withOpacity(foreground, 0.06))));

    // This also ends a fade still running: the effect, the animation and the connections' context
    // all belong to the old content.
    delete content_;
    content_ = makeStepContent(step);
    contentSlot_->layout()->addWidget(content_);
    content_->show();
    if (changed) {
        // The new step fades in while rising 16 points into place.
        auto* fade = new QGraphicsOpacityEffect(content_);
        fade->setOpacity(0);
        content_->setGraphicsEffect(fade);
        auto* animation = new QVariantAnimation(content_);
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        animation->setDuration(450);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        // The widget is captured by value because content_ may point to another step later. At
        // progress 0.25 the opacity is 0.25 and the top margin 12; at 1 the margin is 0.
        connect(animation, &QVariantAnimation::valueChanged, content_, [content = content_, fade](const QVariant& value) {
            const double progress = value.toDouble();
            fade->setOpacity(progress);
            content->setContentsMargins(0, int(std::lround(16 * (1 - progress))), 0, 0);
        });
        // Taking the effect off deletes it and lets the widget paint directly again. The value
        // handler uses the effect, so this must wait until the animation has finished.
        connect(animation, &QVariantAnimation::finished, content_, [content = content_] {
            content->setContentsMargins(0, 0, 0, 0);
            content->setGraphicsEffect(nullptr);
        });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }

    // The dot or button pressed may be the one replaced: it goes once its click has returned.
    const auto retire = [](QWidget* widget) {
        if (widget == nullptr)
            return;
        // Hidden widgets take no room in a layout, so the old ones do not push the new ones aside
        // until they are deleted.
        widget->hide();
        widget->deleteLater();
    };
    for (QAbstractButton* dot : std::as_const(dots_))
        retire(dot);
    dots_.clear();
    for (int dot = 0; dot < stepCount(); ++dot) {
        auto* button = new OnboardingStepDot(dot == index, dotRow_);
        button->setAccessibleName(QStringLiteral("Step %1").arg(dot + 1));
        // `dot` is captured by value, as the loop variable is gone by the time of a click. It
        // counts from 0, while the accessible name counts from 1.
        connect(button, &QAbstractButton::clicked, this, [this, dot] { goToStep(dot); });
        dotRow_->layout()->addWidget(button);
        dots_.append(button);
    }

    retire(continueButton_);
    retire(finishButton_);
    // Cleared so that just the button of the current step is set below; the other stays null,
    // which retire() accepts next time.
    continueButton_ = nullptr;
    finishButton_ = nullptr;
    if (step.kind == KavrelloOnboardingStepKind::ready) {
        finishButton_ = new KavrelloOnboardingPrimaryButton(
            QStringLiteral("Start using Tolva"), KavrelloOnboardingPrimaryButton::Trailing::arrow, this);
        finishButton_->setObjectName(QStringLiteral("kavrello.onboarding.finish"));
        connect(finishButton_, &QAbstractButton::clicked, this, &KavrelloOnboardingView::finish);
        actions_->addWidget(finishButton_);
    } else {
        const bool last = index == stepCount() - 1;
        // The badge shows the Return key, which handleTourKeyDown() turns into the same advance()
        // as a click.
        continueButton_ = new KavrelloOnboardingPrimaryButton(
            last ? QStringLiteral("Get started") : QStringLiteral("Continue"), KavrelloOnboardingPrimaryButton::Trailing::returnBadge, this);
        continueButton_->setObjectName(QStringLiteral("kavrello.onboarding.continue"));
        connect(continueButton_, &QAbstractButton::clicked, this, &KavrelloOnboardingView::advance);
        actions_->addWidget(continueButton_);
    }
}

} // namespace Kavrello
