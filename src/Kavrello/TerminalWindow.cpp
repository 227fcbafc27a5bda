#include "Kavrello/TerminalWindow.h"

#include "Kavrello/LoginShell.h"
#include "Marrowick/View/LocalProcessTerminalView.h"

#include <QVBoxLayout>

#include <cmath>

namespace Kavrello {

namespace {
const QString applicationTitle = QStringLiteral("Tolva");
}

TerminalWindow::TerminalWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(applicationTitle);
    view_ = new Marrowick::LocalProcessTerminalView(QRect(), this);
    view_->setProcessDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    const QSizeF cell = view_->cellDimension().value_or(QSizeF(8, 16));
    resize(static_cast<int>(std::ceil(cell.width() * initialColumns + Marrowick::TerminalView::scrollerWidth)),
        static_cast<int>(std::ceil(cell.height() * initialRows)));
    view_->setFocus();
}

void TerminalWindow::start(const LoginShell& shell)
{
    view_->startProcess(shell.executable, shell.arguments, shell.environment, shell.execName, shell.currentDirectory);
}

void TerminalWindow::sizeChanged(Marrowick::LocalProcessTerminalView&, std::int64_t, std::int64_t) { }

void TerminalWindow::setTerminalTitle(Marrowick::LocalProcessTerminalView&, const std::string& title)
{
    setWindowTitle(title.empty() ? applicationTitle : QString::fromStdString(title));
}

void TerminalWindow::hostCurrentDirectoryUpdate(Marrowick::LocalProcessTerminalView&, const std::optional<std::string>&) { }

void TerminalWindow::processTerminated(Marrowick::LocalProcessTerminalView&, std::optional<std::int32_t>)
{
    close();
}

} // namespace Kavrello
