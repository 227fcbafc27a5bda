/*
 * Stacks a draggable title band over a terminal view and acts as that view's process delegate. The
 * constructor lays both out and gives the window its first size; `start` then hands the program to
 * the view, which reports back through the delegate methods. A title report renames the window and
 * the program's end closes it, while size and directory reports change nothing here.
 */
#include "Kavrello/TerminalWindow.h"

#include "Kavrello/LoginShell.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellHeaderSegment.h"
#include "Shell/ShellWindowConfigurator.h"
#include "Shell/WindowDragSurface.h"
#include "ShellDomain/ShellMetrics.h"

#include <QVBoxLayout>

#include <cmath>

namespace Kavrello {

namespace {
const QString applicationTitle = QStringLiteral("Tolva");
}

TerminalWindow::TerminalWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(applicationTitle);
    Shell::ShellEnvironment::setShellAppearance(this, Shell::ShellAppearance::solid());

    // The shell's top band: it moves the window; the window manager's title bar keeps the buttons.
    Shell::ShellHeaderStyle bandStyle = Shell::ShellHeaderStyle::toolbar();
    bandStyle.height = titleBandHeight;
    titleBand_ = new Shell::ShellHeaderSegment(bandStyle, new Shell::WindowDragSurface(), this);
    titleBand_->setObjectName(QStringLiteral("kavrello.titleBand"));
    titleBand_->setFixedHeight(titleBandHeight);

    // The empty rectangle is only a placeholder: the layout below gives the view its real
    // geometry.
    view_ = new Marrowick::LocalProcessTerminalView(QRect(), this);
    view_->setProcessDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleBand_);
    layout->addWidget(view_);

    const QSizeF cell = view_->cellDimension().value_or(QSizeF(8, 16));
    // With the fallback cell of 8 by 16, the width is 80 * 8 = 640 plus the scroller and the
    // height is 25 * 16 + 34 = 434. Fractions round up so that the last column and row are not cut
    // off.
    resize(static_cast<int>(std::ceil(cell.width() * initialColumns + Marrowick::TerminalView::scrollerWidth)),
        static_cast<int>(std::ceil(cell.height() * initialRows)) + titleBandHeight);
    // Made after the first size, so a remembered frame wins over it.
    new Shell::ShellWindowConfigurator(
        QSize(static_cast<int>(ShellDomain::ShellMetrics::windowMinWidth), static_cast<int>(ShellDomain::ShellMetrics::windowMinHeight)),
        titleBandHeight, this);
    view_->setFocus();
}

void TerminalWindow::start(const LoginShell& shell)
{
    view_->startProcess(shell.executable, shell.arguments, shell.environment, shell.execName, shell.currentDirectory);
}

void TerminalWindow::sizeChanged(Marrowick::LocalProcessTerminalView&, std::int64_t, std::int64_t) { }

void TerminalWindow::setTerminalTitle(Marrowick::LocalProcessTerminalView&, const std::string& title)
{
    // An empty title brings the application's name back, so the window is never left unnamed.
    setWindowTitle(title.empty() ? applicationTitle : QString::fromStdString(title));
}

void TerminalWindow::hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView&, const std::optional<std::string>&) { }

void TerminalWindow::processTerminated(Marrowick::LocalProcessTerminalView&, std::optional<std::int32_t>)
{
    close();
}

} // namespace Kavrello
