#include "Kavrello/KavrelloPaneLeaf.h"

#include "Kavrello/KavrelloColors.h"
#include "Kavrello/KavrelloWorkspaceAreaView.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Terminal/TerminalProcesses.h"

#include <QDir>
#include <QLoggingCategory>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QPainter>

namespace Kavrello {

namespace {
Q_LOGGING_CATEGORY(paneLog, "tolva.window")
const char* gpuTriedProperty = "tolva.gpuTried";
} // namespace

KavrelloPaneLeaf::KavrelloPaneLeaf(TerminalDomain::TerminalPaneID id, Terminal::TerminalProcesses& processes, Callbacks callbacks,
    QWidget* parent)
    : QWidget(parent)
    , id_(std::move(id))
    , processes_(processes)
    , callbacks_(std::move(callbacks))
{
    setObjectName(QStringLiteral("kavrello.paneLeaf.") + id_.rawValue);
}

KavrelloPaneLeaf::~KavrelloPaneLeaf()
{
    release();
}

void KavrelloPaneLeaf::release()
{
    if (view_.isNull())
        return;
    view_->removeEventFilter(this);
    // The registry owns the view: it outlives this leaf unless its pane is pruned.
    if (view_->parentWidget() == this) {
        view_->hide();
        view_->setParent(nullptr);
    }
    view_ = nullptr;
}

void KavrelloPaneLeaf::setPane(const std::optional<TerminalDomain::TerminalPane>& pane)
{
    if (!pane) {
        release();
        return;
    }
    const bool isNew = processes_.view(pane->id) == nullptr;
    Marrowick::LocalProcessTerminalView* view = processes_.makeOrReuseTerminalView(*pane);
    if (isNew) {
        const auto launch = KavrelloWorkspaceAreaView::terminalLaunch(*pane, QDir::homePath());
        if (launch.firstCommand)
            processes_.sendInput(pane->id, *launch.firstCommand + u'\r');
    }
    if (view != view_) {
        release();
        view_ = view;
        view_->installEventFilter(this);
    }
    if (view_->parentWidget() != this) {
        view_->setParent(this);
        view_->show();
    }
    view_->setGeometry(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0));
    tryGpu();
}

void KavrelloPaneLeaf::tryGpu()
{
    // Once per terminal, as soon as it is hosted: made before its window is first shown, the GL
    // view gives the window an OpenGL surface from the start, so the window is never recreated
    // under its user. A failure leaves it on QPainter, with the reason logged once.
    if (view_.isNull() || view_->property(gpuTriedProperty).toBool())
        return;
    view_->setProperty(gpuTriedProperty, true);
    if (auto switched = view_->setMetalRendererEnabled(true); !switched)
        qCInfo(paneLog, "OpenGL drawing unavailable, drawing with QPainter: %s", qUtf8Printable(switched.error().message()));
}

void KavrelloPaneLeaf::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view_ && view_->parentWidget() == this)
        view_->setGeometry(rect().adjusted(horizontalPadding, 0, -horizontalPadding, 0));
}

void KavrelloPaneLeaf::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), KavrelloColors::windowBackground().resolved(this));
}

void KavrelloPaneLeaf::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && callbacks_.onFocusPane)
        callbacks_.onFocusPane(id_);
    QWidget::mousePressEvent(event);
}

bool KavrelloPaneLeaf::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view_ && event->type() == QEvent::FocusIn
        && static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason && callbacks_.onPaneFocusAdopted)
        callbacks_.onPaneFocusAdopted(id_);
    return QWidget::eventFilter(watched, event);
}

} // namespace Kavrello
