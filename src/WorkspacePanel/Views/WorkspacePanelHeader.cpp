/*
 * Draws a panel's title bar and hosts up to two create buttons at its right end. The icon, title
 * and bottom line are painted by hand while the buttons sit in a layout, so both sides share the
 * same spacing constants and the title's width is taken from the buttons' geometry. Button icons
 * are rendered in a fixed tint and rebuilt when the shell environment changes.
 */
#include "WorkspacePanel/Views/WorkspacePanelHeader.h"

#include "Shell/ShellEnvironment.h"
#include "WorkspacePanel/Views/WorkspacePanelSymbols.h"
#include "WorkspacePanel/Views/WorkspacePanelTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace WorkspacePanel {

namespace Theme = WorkspacePanelTheme;

namespace {

constexpr int headerPadding = 10;
constexpr int headerSpacing = 8;
constexpr int headerIconWidth = 14;

} // namespace

WorkspacePanelHeader::WorkspacePanelHeader(const QString& title, const QString& systemImage, std::function<void()> onCreateFile,
    std::function<void()> onCreateFolder, QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , systemImage_(systemImage)
{
    setFixedHeight(height);
    auto* layout = new QHBoxLayout(this);
    // The left margin is 10 + 14 + 8 = 32, the same x at which paintEvent() starts the title, so
    // buttons never cover the icon.
    layout->setContentsMargins(headerPadding + headerIconWidth + headerSpacing, 0, headerPadding, 0);
    layout->setSpacing(headerSpacing);
    layout->addStretch(1);
    // An empty callback means no button, which also lets button() call its action unchecked.
    if (onCreateFile)
        layout->addWidget(newFile_ = button(QStringLiteral("doc.badge.plus"), tr("New File"), std::move(onCreateFile)));
    if (onCreateFolder)
        layout->addWidget(newFolder_ = button(QStringLiteral("folder.badge.plus"), tr("New Folder"), std::move(onCreateFolder)));
    refreshIcons();
}

QToolButton* WorkspacePanelHeader::button(const QString& symbol, const QString& help, std::function<void()> action)
{
    auto* button = new QToolButton(this);
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    button->setIconSize(QSize(11, 11));
    button->setToolTip(help);
    button->setAccessibleName(help);
    // Kept on the button so that refreshIcons() can render the symbol again in another tint.
    button->setProperty("symbol", symbol);
    // Clicking a header button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] { action(); });
    return button;
}

void WorkspacePanelHeader::refreshIcons()
{
    const QColor tint = Theme::secondary().resolved(this);
    // Either entry is null when its callback was not given.
    for (QToolButton* button : { newFile_, newFolder_ }) {
        if (button)
            button->setIcon(WorkspacePanelSymbols::icon(button->property("symbol").toString(), 11, tint));
    }
}

bool WorkspacePanelHeader::event(QEvent* event)
{
    // The event still goes on to QWidget afterwards; this only adds the icon refresh.
    if (event->type() == Shell::ShellEnvironment::changeEventType())
        refreshIcons();
    return QWidget::event(event);
}

void WorkspacePanelHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor foreground = Theme::secondary().resolved(this);
    WorkspacePanelSymbols::draw(painter, QRectF(headerPadding, 0, headerIconWidth, height), systemImage_, 12, foreground);
    painter.setPen(foreground);
    painter.setFont(Theme::font(11, QFont::DemiBold));
    const int titleLeft = headerPadding + headerIconWidth + headerSpacing;
    // The title ends 8 before the leftmost button, which is New File when present. At width 200
    // with both buttons, New Folder starts at 170 and New File at 142, so right is 134 and the
    // title gets 134 - 32 = 102. Without buttons it gets 190 - 32 = 158. In a very narrow header
    // the difference turns negative and is clamped to 0.
    const int right = newFile_ ? newFile_->geometry().left() - headerSpacing : newFolder_ ? newFolder_->geometry().left() - headerSpacing : width() - headerPadding;
    painter.drawText(QRect(titleLeft, 0, std::max(0, right - titleLeft), height), Qt::AlignVCenter | Qt::AlignLeft,
        painter.fontMetrics().elidedText(title_.toUpper(), Qt::ElideRight, std::max(0, right - titleLeft)));
    // The hairline along the bottom edge: one device pixel.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // At a ratio of 2 the line is 0.5 logical units high, which is one physical pixel.
    const qreal ratio = devicePixelRatioF();
    painter.fillRect(QRectF(0, height - 1.0 / ratio, width(), 1.0 / ratio), Theme::withAlpha(Theme::primary().resolved(this), 0.1));
}

} // namespace WorkspacePanel
