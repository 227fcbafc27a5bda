/*
 * Paints the onboarding tour's mock terminal windows, check mark and feature pills with QPainter
 * and fixed text. The typed-text widget works out its picture from the wall clock alone, so it
 * stores no animation state, and its timer just asks for repaints while it is shown. The demo
 * window hosts a content widget below a painted title strip; its two subclasses build that content
 * first and hand it to the base constructor. The palette demo also floats a card over its content,
 * placed by an event filter and not by a layout.
 */
#include "Kavrello/Onboarding/KavrelloOnboardingDemoViews.h"

#include "Kavrello/Colors/KavrelloColors.h"
#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Shell/ShellIconImage.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace Kavrello {

namespace {

// Seconds from the Unix epoch to 1 January 2001 (UTC).
constexpr double referenceDateOffset = 978307200.0;

QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}

QColor systemGreen()
{
    return QColor(52, 199, 89);
}

// The first `count` user-perceived characters of `text`.
QString leadingCharacters(const QString& text, int count)
{
    if (count <= 0)
        return {};
    // Cutting at grapheme boundaries keeps an emoji or a letter with combining marks whole, where
    // a count of QChars could split it.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    // The finder starts at position 0, so the boundary numbered `count` is the cut: for "$ ls" and
    // a count of 2 it is at position 2, giving "$ ".
    while (finder.toNextBoundary() != -1) {
        if (++seen == count)
            return text.left(finder.position());
    }
    // The text has fewer characters than asked for, so all of it is returned.
    return text;
}

void drawSymbol(QPainter& painter, const QRectF& rect, const QString& name, const QColor& tint)
{
    // A symbol that cannot be made is left out and the rest of the picture is still drawn.
    if (const auto image = Shell::makeSystemSymbolImage(name, QString()))
        Shell::drawTemplateImage(painter, rect, *image, tint);
}

// A pane of the mock-ups: typed lines with 12 points of padding, top-leading.
QWidget* paddedLines(QStringList lines, double charInterval, double hold, double phase, QWidget* parent)
{
    auto* pane = new QWidget(parent);
    auto* layout = new QVBoxLayout(pane);
    layout->setContentsMargins(12, 12, 12, 12);
    // The alignment keeps the typed lines at their size hint in the corner instead of letting them
    // fill the pane; the stretch below takes the spare height.
    layout->addWidget(new KavrelloTypedLines(std::move(lines), charInterval, hold, phase, pane), 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addStretch(1);
    return pane;
}

QWidget* divider(QWidget* parent)
{
    auto* line = new QWidget(parent);
    line->setFixedWidth(1);
    // A plain child widget does not fill its background by default, so without this the palette
    // colour set below would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, white(0.07));
    line->setPalette(palette);
    return line;
}

// A fixed-width column of three painted items, the first one highlighted. Row positions are worked
// out afresh at each paint, so the font is all it stores.
class DemoSidebar : public QWidget {
public:
    explicit DemoSidebar(QWidget* parent)
        : QWidget(parent)
        , font_(resourceFont(QStringLiteral("Hanken Grotesk"), 10, 560))
    {
        setFixedWidth(110);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font_);
        const QFontMetricsF metrics(font_);
        double y = 10;
        for (const char* name : { "api", "web", "infra" }) {
            const QString text = QString::fromLatin1(name);
            const bool selected = text == QLatin1StringView("api");
            // The taller of the text and the 8-point icon, plus 5 points above and below.
            const double height = std::max(metrics.height(), 8.0) + 10;
            // Inset 8, icon 8, gap 6, text, inset 8: a text 16 points wide gives an item 46 wide.
            // The icon and text positions below repeat these offsets and must change with them.
            const QRectF item(10, y, 8 + 8 + 6 + metrics.horizontalAdvance(text) + 8, height);
            if (selected) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(white(0.06));
                painter.drawPath(roundedPath(item, 6));
            }
            const QColor tint = selected ? white(1) : white(0.4);
            drawSymbol(painter, QRectF(item.left() + 8, item.center().y() - 4, 8, 8), QStringLiteral("terminal.fill"), tint);
            painter.setPen(tint);
            painter.drawText(QRectF(item.left() + 8 + 8 + 6, item.top(), item.width(), item.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
            y += height + 7;
        }
    }

private:
    QFont font_;
};

// The command palette of the mock-up: a search row typing "routes" over three results, the first
// highlighted.
class DemoPaletteCard : public QWidget {
public:
    static constexpr int searchRowHeight = 36;

    explicit DemoPaletteCard(QWidget* parent)
        : QWidget(parent)
        , nameFont_(resourceFont(QStringLiteral("Hanken Grotesk"), 11, 420))
        , firstNameFont_(resourceFont(QStringLiteral("Hanken Grotesk"), 11, 560))
        , hintFont_(resourceFont(QStringLiteral("Geist Mono"), 10, 400))
        , chordFont_(resourceFont(QStringLiteral("Geist Mono"), 10, 600))
    {
        // Six characters and the closing step at 0.16 s make 1.12 s of typing; with the 3.2 s hold
        // the query starts over every 4.32 s.
        query_ = new KavrelloTypedLines({ QStringLiteral("routes") }, 0.16, 3.2, 0, this);
        const QFontMetricsF metrics(nameFont_);
        // Rounded up to whole points so that the fixed card size and the painted rows agree.
        rowHeight_ = std::ceil(metrics.height()) + 12;
        // Padding of 6 at both ends, three rows and two gaps of 2. With rows 26 high that is 6 +
        // 78 + 4 + 6 = 94, and the card is 36 + 1 + 94 = 131 high. The 3 has to match the length
        // of KavrelloPaletteDemo::entries(), or the painted rows no longer fit the card.
        const int results = 6 + 3 * rowHeight_ + 2 * 2 + 6;
        setFixedSize(330, searchRowHeight + 1 + results);
        // The query is in no layout, so it is placed by hand: past the inset of 12, the icon of 11
        // and a gap of 8, and centred in the search row.
        query_->move(12 + 11 + 8, (searchRowHeight - query_->sizeHint().height()) / 2);
        query_->resize(200, query_->sizeHint().height());
        auto* shadow = new QGraphicsDropShadowEffect(this);
        shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.5f));
        shadow->setBlurRadius(22 * 2);
        shadow->setOffset(0, 10);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // A frosted card: the material's tint over the dark mock-up.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.16f, 0.16f, 0.18f, 0.92f));
        painter.drawPath(roundedPath(bounds, 11));
        cardBorder(painter, bounds, white(1), 11, 0.14);

        const QColor secondary = white(0.55);
        drawSymbol(painter, QRectF(12, (searchRowHeight - 11) / 2.0, 11, 11), QStringLiteral("magnifyingglass"), secondary);
        painter.setFont(chordFont_);
        painter.setPen(secondary);
        // The chord is an empty string when the command has no shortcut, and then nothing appears
        // here.
        painter.drawText(QRectF(0, 0, width() - 12, searchRowHeight), Qt::AlignVCenter | Qt::AlignRight, KavrelloPaletteDemo::chord());
        painter.fillRect(QRectF(0, searchRowHeight, width(), 1), white(0.12 * 0.4));

        // Starts below the search row, its 1-point rule and the padding of 6, in step with the
        // height summed in the constructor.
        double y = searchRowHeight + 1 + 6;
        const QList<KavrelloPaletteDemo::Entry>& entries = KavrelloPaletteDemo::entries();
        for (qsizetype index = 0; index < entries.size(); ++index) {
            const KavrelloPaletteDemo::Entry& entry = entries[index];
            const bool first = index == 0;
            const QRectF row(6, y, width() - 12, rowHeight_);
            if (first) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(white(0.1));
                painter.drawPath(roundedPath(row, 7));
            }
            const QColor tint = first ? white(1) : white(0.55);
            drawSymbol(painter, QRectF(row.left() + 10, row.center().y() - 5, 10, 10), entry.icon, tint);
            painter.setFont(first ? firstNameFont_ : nameFont_);
            painter.setPen(tint);
            painter.drawText(row.adjusted(10 + 10 + 8, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, entry.name);
            if (!entry.hint.isEmpty()) {
                painter.setFont(hintFont_);
                painter.setPen(secondary);
                painter.drawText(row.adjusted(0, 0, -10, 0), Qt::AlignVCenter | Qt::AlignRight, entry.hint);
            }
            y += rowHeight_ + 2;
        }
    }

private:
    QFont nameFont_;
    QFont firstNameFont_;
    QFont hintFont_;
    QFont chordFont_;
    KavrelloTypedLines* query_;
    // Set once in the constructor from the regular name font; painting steps down the rows by it.
    int rowHeight_ = 0;
};

} // namespace

QColor withOpacity(QColor color, double opacity)
{
    // Multiplies the alpha the colour already has instead of replacing it: a colour at 0.5 with an
    // opacity of 0.1 ends at 0.05.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

void cardBorder(QPainter& painter, const QRectF& rect, const QColor& color, double cornerRadius, double opacity)
{
    // The caller's pen, brush and render hints are put back at the end, so a border can be drawn
    // in the middle of other painting.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(color, opacity), 1));
    // Inside the shape: half a point in from its edge.
    painter.drawPath(roundedPath(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(0.0, cornerRadius - 0.5)));
    painter.restore();
}

KavrelloOnboardingCanvas::KavrelloOnboardingCanvas(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void KavrelloOnboardingCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KavrelloColors::windowBackground().resolved(this));
}

KavrelloTypedLines::KavrelloTypedLines(QStringList lines, double charInterval, double hold, double phase, QWidget* parent)
    : QWidget(parent)
    , lines_(std::move(lines))
    , charInterval_(charInterval)
    , hold_(hold)
    , phase_(phase)
    , font_(resourceFont(QStringLiteral("Geist Mono"), 11.5, 420))
    , timer_(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_->setInterval(50);
    // A tick changes no state and just requests a repaint. At 50 ms it keeps pace with the 0.05 s
    // per character that the panes use.
    connect(timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

int KavrelloTypedLines::characterCount(const QString& text)
{
    // Counts by the same boundaries as leadingCharacters(), so a full count there returns the
    // whole line.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

double KavrelloTypedLines::referenceSeconds()
{
    // Milliseconds stay in the fraction, which frame() needs for steps shorter than a second.
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDateOffset;
}

QList<KavrelloTypedLines::DrawnLine> KavrelloTypedLines::frame(
    const QStringList& lines, double charInterval, double hold, double phase, double seconds)
{
    // A line takes one step per character plus one for its end; after the last step the text holds
    // for `hold` seconds and the cycle restarts. Lines "ab" and "c" at 0.1 s with a hold of 1 s
    // take 3 + 2 = 5 steps in a cycle of 1.5 s. At 0.25 s two steps are done and "ab" is shown
    // with the caret; at 0.45 s four are done and "c" is shown too.
    QList<int> counts;
    qint64 total = 0;
    for (const QString& line : lines) {
        counts.append(characterCount(line));
        total += counts.back() + 1;
    }
    QList<DrawnLine> drawn;
    const double cycle = double(total) * charInterval + hold;
    // The negated comparisons also catch NaN. Such timing would divide by zero or give fmod no
    // usable result, so the finished text is shown without a caret; empty lines are left out, as
    // they are below.
    if (!(charInterval > 0) || !(cycle > 0) || !std::isfinite(seconds + phase)) {
        for (qsizetype index = 0; index < lines.size(); ++index) {
            if (counts[index] > 0)
                drawn.append({ int(index), lines[index], false });
        }
        return drawn;
    }
    // fmod keeps the sign of its first argument, so a negative sum leaves no step done and nothing
    // is drawn.
    const double elapsed = std::fmod(seconds + phase, cycle);
    // Capped at the total, which is where it stays during the hold.
    const qint64 typed = std::min<qint64>(qint64(std::trunc(elapsed / charInterval)), total);
    // Changes about every 0.45 s (pi / 7). Taken from the time within the cycle, so the blinking
    // starts the same way in each round.
    const bool caretOn = std::sin(7 * elapsed) > 0;
    qint64 start = 0;
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const qint64 length = counts[index] + 1;
        // Steps spent on this line so far; zero or negative until its turn comes, and beyond
        // `length` once later lines are under way.
        const qint64 k = typed - start;
        start += length;
        // The step for the line's end adds no character, hence the cap at the character count.
        const qint64 shown = std::min<qint64>(k, counts[index]);
        if (shown < 1)
            continue;
        // The line being typed keeps the caret until its closing step is done; during the hold the
        // caret rests after the last line.
        const bool typing = typed < total && k < length;
        const bool holding = typed == total && index == lines.size() - 1;
        drawn.append({ int(index), leadingCharacters(lines[index], int(shown)), caretOn && (typing || holding) });
    }
    return drawn;
}

QSize KavrelloTypedLines::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    double width = 0;
    for (const QString& line : lines_)
        width = std::max(width, metrics.horizontalAdvance(line + QStringLiteral("\u258B")));
    const qsizetype count = lines_.size();
    // Four lines with a font height of 15 need 4 * 15 + 3 * 5 = 75. The max() keeps an empty list
    // from counting a negative gap.
    return QSize(int(std::ceil(width)), int(std::ceil(count * metrics.height() + std::max<qsizetype>(0, count - 1) * 5)));
}

void KavrelloTypedLines::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font_);
    const QFontMetricsF metrics(font_);
    double y = 0;
    for (const DrawnLine& line : frame(lines_, charInterval_, hold_, phase_, referenceSeconds())) {
        double x = 0;
        // Draws one run of text and moves x past it, so runs of different colours follow each
        // other on the line. The point given to drawText is on the baseline, hence the ascent.
        const auto piece = [&](const QString& text, const QColor& color) {
            painter.setPen(color);
            painter.drawText(QPointF(x, y + metrics.ascent()), text);
            x += metrics.horizontalAdvance(text);
        };
        // frame() returns prefixes of the lines, so a command is recognised from its first typed
        // character and does not change colour on the way.
        if (line.text.startsWith(QLatin1Char('$'))) {
            piece(QStringLiteral("$"), systemGreen());
            piece(line.text.mid(1), white(0.92));
        } else {
            piece(line.text, white(0.45));
        }
        if (line.caret)
            piece(QStringLiteral("\u258B"), white(0.85));
        y += metrics.height() + 5;
    }
}

void KavrelloTypedLines::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Nothing has to be caught up after a pause: the next paint reads the clock and lands at the
    // right place in the cycle.
    timer_->start();
}

void KavrelloTypedLines::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_->stop();
}

KavrelloDemoWindow::KavrelloDemoWindow(int width, int height, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , content_(content)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(width, height);
    auto* layout = new QVBoxLayout(this);
    // The top 28 points stay free for the title strip that paintEvent() draws.
    layout->setContentsMargins(0, 28, 0, 0);
    layout->setSpacing(0);
    // The content may arrive without a parent; from here on this window owns it.
    content_->setParent(this);
    layout->addWidget(content_, 1);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.25f));
    shadow->setBlurRadius(28 * 2);
    shadow->setOffset(0, 16);
    setGraphicsEffect(shadow);
}

void KavrelloDemoWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgbF(0.067f, 0.067f, 0.078f, 0.94f));
    painter.drawPath(roundedPath(bounds, 12));
    const QColor dots[] = { QColor::fromRgbF(1.0f, 0.37f, 0.34f), QColor::fromRgbF(1.0f, 0.74f, 0.18f), QColor::fromRgbF(0.2f, 0.78f, 0.35f) };
    // Dots 9 wide with gaps of 6 start at x = 12, 27 and 42, centred in the 28-point strip.
    double x = 12;
    for (const QColor& dot : dots) {
        painter.setBrush(dot);
        painter.drawEllipse(QRectF(x, (28 - 9) / 2.0, 9, 9));
        x += 9 + 6;
    }
    // The outline fades from top to bottom, which takes a gradient brush in the pen.
    QLinearGradient edge(bounds.topLeft(), bounds.bottomLeft());
    edge.setColorAt(0, white(0.16));
    edge.setColorAt(1, white(0.04));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QBrush(edge), 1));
    // Half a point in, with the radius reduced from 12 to 11.5 to match, so that the 1-point line
    // falls inside the filled shape.
    painter.drawPath(roundedPath(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 11.5));
}

namespace {

QWidget* panesContent()
{
    // Made without a parent because it is built as an argument to the base constructor, before
    // there is a window to own it; KavrelloDemoWindow adopts it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The three lines have 13, 27 and 22 characters, so with their closing steps they take 65
    // steps: 3.25 s of typing and a cycle of 5.85 s with the hold.
    layout->addWidget(paddedLines({ QStringLiteral("$ npm run dev"), QStringLiteral("  \u25B2 ready on localhost:3000"),
                                      QStringLiteral("  \u2713 compiled in 320 ms") },
                          0.05, 2.6, 0, row),
        1);
    layout->addWidget(divider(row));
    // The phase of 1.4 s starts this pane at another point of its cycle, so the two do not begin
    // typing together.
    layout->addWidget(paddedLines({ QStringLiteral("$ git status -sb"), QStringLiteral("  ## main...origin/main"),
                                      QStringLiteral("  M api/routes.ts"), QStringLiteral("$ git commit -m \"ship\"") },
                          0.05, 2.6, 1.4, row),
        1);
    return row;
}

QWidget* paletteContent()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // No stretch here: the sidebar keeps its fixed width and the pane takes what is left.
    layout->addWidget(new DemoSidebar(row));
    layout->addWidget(divider(row));
    layout->addWidget(paddedLines({ QStringLiteral("$ vitest --watch"), QStringLiteral("  \u2713 128 tests passed") }, 0.05, 2.6, 0.8, row), 1);
    return row;
}

} // namespace

KavrelloPanesDemo::KavrelloPanesDemo(QWidget* parent)
    : KavrelloDemoWindow(560, 232, panesContent(), parent)
{
}

QString KavrelloPaletteDemo::chord()
{
    // Looked up from the key bindings and not written out, so the mock-up shows the shortcut they
    // report; without one the result is empty.
    return KavrelloKeyBinding::shortcutDisplay(
        KavrelloCommand::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::files }, KavrelloKeyContext::terminal)
        .value_or(QString());
}

const QList<KavrelloPaletteDemo::Entry>& KavrelloPaletteDemo::entries()
{
    // Built on the first call and kept, so the returned reference stays valid between paints. The
    // card's height is computed for exactly three entries.
    static const QList<Entry> list {
        { QStringLiteral("doc.text"), QStringLiteral("api/routes.ts"), QStringLiteral("\u23CE") },
        { QStringLiteral("doc.text"), QStringLiteral("web/router.tsx"), QString() },
        { QStringLiteral("terminal"), QStringLiteral("Run: deploy preview"), QString() },
    };
    return list;
}

KavrelloPaletteDemo::KavrelloPaletteDemo(QWidget* parent)
    : KavrelloDemoWindow(560, 232, paletteContent(), parent)
{
    // The card is a child of the content but in none of its layouts, so it floats over the panes.
    // It has to exist before the filter is installed, because the filter uses it without a check.
    card_ = new DemoPaletteCard(content());
    content()->installEventFilter(this);
}

bool KavrelloPaletteDemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content() && event->type() == QEvent::Resize) {
        // Centred over the row, 6 points low.
        const QRect area = content()->rect();
        // QRect::center() rounds down, which the + 1 makes up for: in an area 560 wide the centre
        // is 279, and a card 330 wide lands at 279 - 165 + 1 = 115, leaving 115 on either side.
        card_->move(area.center().x() - card_->width() / 2 + 1, area.center().y() - card_->height() / 2 + 1 + 6);
        // Keeps the card above the sidebar and pane that share its parent.
        card_->raise();
    }
    return KavrelloDemoWindow::eventFilter(watched, event);
}

KavrelloReadyHero::KavrelloReadyHero(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // As high as the two demo windows; the minimum width is the diameter of the disc, so its sides
    // are not cut off.
    setFixedHeight(232);
    setMinimumWidth(132);
}

void KavrelloReadyHero::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(QPointF(width() / 2.0 - 66, height() / 2.0 - 66), QSizeF(132, 132));
    painter.setPen(Qt::NoPen);
    painter.setBrush(KavrelloColors::subtleFill().resolved(this));
    painter.drawEllipse(disc);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(KavrelloColors::primaryText().resolved(this), 0.09), 1));
    // Drawn half a point in so that the outline stays within the disc.
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
    drawSymbol(painter, QRectF(disc.center() - QPointF(26, 26), QSizeF(52, 52)), QStringLiteral("checkmark"),
        KavrelloColors::primaryText().resolved(this));
}

KavrelloFeaturePill::KavrelloFeaturePill(QString icon, QString text, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , text_(std::move(text))
    , font_(resourceFont(QStringLiteral("Hanken Grotesk"), 12, 520))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text is painted and not held by a label, so assistive tools get it from here.
    setAccessibleName(text_);
    // The text does not change after construction, so the size is fixed once. sizeHint() reads the
    // font and text, which the initialisers have set by now.
    setFixedSize(sizeHint());
}

QSize KavrelloFeaturePill::sizeHint() const
{
    const QFontMetricsF metrics(font_);
    // Inset 13, icon 11, gap 7, text, inset 13: a text 60 points wide gives a pill 104 wide.
    // paintEvent() places the icon and text by the same numbers.
    return QSize(int(std::ceil(13 + 11 + 7 + metrics.horizontalAdvance(text_) + 13)), int(std::ceil(std::max(metrics.height(), 11.0) + 16)));
}

void KavrelloFeaturePill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    // A radius of half the height turns both ends into half circles.
    const double radius = bounds.height() / 2;
    const QColor primary = KavrelloColors::primaryText().resolved(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(primary, 0.05));
    painter.drawPath(roundedPath(bounds, radius));
    cardBorder(painter, bounds, primary, radius, 0.09);
    drawSymbol(painter, QRectF(13, bounds.center().y() - 5.5, 11, 11), icon_, KavrelloColors::secondaryText().resolved(this));
    painter.setFont(font_);
    painter.setPen(withOpacity(primary, 0.85));
    painter.drawText(bounds.adjusted(13 + 11 + 7, 0, -13, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace Kavrello
