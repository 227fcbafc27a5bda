// The progress bar along the view's top edge.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/View/TerminalProgressBarView.h"

namespace Marrowick {

void TerminalView::setupProgressBarView()
{
    if (progressBarView_ != nullptr)
        return;
    // Made after the scroller, so it lies over it.
    progressBarView_ = new TerminalProgressBarView(this);
    progressBarView_->setObjectName(QStringLiteral("marrowick.progressBar"));
    progressBarView_->hide();
    progressBarView_->raise();
    layoutOverlayBars();
    connect(this, &TerminalView::progressBarStateChanged, progressBarView_, [this] {
        progressBarView_->update(progressBarState_.state, progressBarState_.progress);
    });
}

} // namespace Marrowick
