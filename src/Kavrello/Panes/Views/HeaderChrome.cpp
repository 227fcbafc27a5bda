/*
 * Works out how far a header at the top of its window must indent its content to clear the
 * window's controls.
 */
#include "Kavrello/Panes/Views/HeaderChrome.h"

namespace Kavrello {

HeaderChrome HeaderChrome::compute(const QRectF& frame, double leftControlsMaxX, double rightControlsMinX)
{
    HeaderChrome chrome;
    chrome.atTop = frame.top() < 2;
    if (!chrome.atTop)
        return chrome;
    // Controls ending at 70 over a frame starting at 0 give an inset of 78, gap included; controls
    // that do not reach into the frame give 0.
    if (leftControlsMaxX > frame.left())
        chrome.leadingInset = leftControlsMaxX - frame.left() + 8;
    if (rightControlsMinX < frame.right())
        chrome.trailingInset = frame.right() - rightControlsMinX + 8;
    return chrome;
}

} // namespace Kavrello
