#include "Terminal/TerminalBlocksOverlayView.h"

#include "Marrowick/View/TerminalView.h"
#include "Settings/SettingsStore.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Terminal {

TerminalBlocksOverlayView* TerminalBlocksOverlayView::install(Marrowick::TerminalView& terminal,
    Settings::SettingsStore& settings)
{
    auto* overlay = new TerminalBlocksOverlayView(terminal, settings);
    overlay->setGeometry(terminal.rect());
    overlay->show();
    overlay->raise();
    return overlay;
}

TerminalBlocksOverlayView::TerminalBlocksOverlayView(Marrowick::TerminalView& terminal, Settings::SettingsStore& settings)
    : QWidget(&terminal)
    , terminal_(&terminal)
    , settings_(&settings)
{
    setObjectName(QStringLiteral("kavrello.terminal.blocksOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    terminal.installEventFilter(this);
    // A change of the setting redraws every pane's lines.
    connect(settings_, &Settings::SettingsStore::valueChanged, this, [this](const QString& key) {
        if (key == QLatin1String(settingKey))
            update();
    });
}

bool TerminalBlocksOverlayView::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: a terminal being destroyed still sends events (its hide), and comparing
    // it with the guarded pointer then casts a half-destroyed object.
    if (event->type() == QEvent::Resize && watched == terminal_)
        setGeometry(terminal_->rect());
    return QWidget::eventFilter(watched, event);
}

QList<int> TerminalBlocksOverlayView::lineOffsets() const
{
    if (!settings_)
        return {};
    const auto setting = settings_->value(QLatin1String(settingKey));
    if (setting && setting->isBool() && !setting->toBool())
        return {};
    if (!terminal_ || !terminal_->terminal())
        return {};
    const Marrowick::Terminal& terminal = terminal_->getTerminal();
    if (terminal.isAlternateBufferActive())
        return {};
    const auto rows = terminal.rows();
    if (rows <= 0 || height() <= 0)
        return {};
    const double rowHeight = double(terminal_->computeOptimalFrame().height()) / double(rows);
    QList<int> offsets;
    for (const std::int64_t row : terminal.visiblePromptMarkRows()) {
        if (row > 0)
            offsets << int(std::lround(double(row) * rowHeight)) - 1;
    }
    return offsets;
}

QColor TerminalBlocksOverlayView::lineColor() const
{
    const bool dark = palette().color(QPalette::Window).lightnessF() < 0.5;
    return dark ? QColor(255, 255, 255, 26) : QColor(0, 0, 0, 26);
}

void TerminalBlocksOverlayView::scheduleRefresh()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(this, &TerminalBlocksOverlayView::refresh, Qt::QueuedConnection);
}

void TerminalBlocksOverlayView::refresh()
{
    refreshQueued_ = false;
    QList<int> now = lineOffsets();
    std::ranges::sort(now);
    std::ranges::sort(drawn_);
    QList<int> changed;
    std::ranges::set_symmetric_difference(drawn_, now, std::back_inserter(changed));
    // Lines in both stay where they are: what moves under them is the terminal's to repaint.
    drawn_ = std::move(now);
    QRegion bands;
    for (const int y : changed)
        bands += QRect(0, y, width(), 1);
    if (!bands.isEmpty())
        update(bands);
}

void TerminalBlocksOverlayView::paintEvent(QPaintEvent* event)
{
    const QList<int> offsets = lineOffsets();
    // A paint of the whole view leaves only the lines it draws; a partial one leaves the others
    // where they were. (QRegion::contains(QRect) only asks for an overlap.)
    if (QRegion(rect()).subtracted(event->region()).isEmpty())
        drawn_.clear();
    if (offsets.isEmpty())
        return;
    QPainter painter(this);
    const QColor color = lineColor();
    for (const int y : offsets) {
        const QRect line(0, y, width(), 1);
        if (!event->region().intersects(line))
            continue;
        painter.fillRect(line, color);
        if (!drawn_.contains(y))
            drawn_.push_back(y);
    }
}

} // namespace Terminal
