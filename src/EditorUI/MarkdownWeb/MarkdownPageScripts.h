#pragma once

#include <QString>

namespace EditorUI {

// The scripts the web view runs in the viewer page, and the signature that decides whether a new
// render is due.
namespace MarkdownPageScripts {

// Reports the vertical offset as {type: 'scroll', y} once scrolling paused for 120 ms.
QString scrollReporting();
// Defines window.webkit.messageHandlers.zirko.postMessage over the web channel object "zirko",
// queueing messages until the channel is up. Follows the web channel's own script.
QString messageHandlerShim();
// The text as a JSON string literal.
QString jsonString(const QString& text);
QString render(const QString& markdown, const QString& theme);
// Hides the rendered content, kept for a later render, and scrolls to the top: the page of a
// closed preview waits for the next one.
QString hide();
// Asks the next render to lay the document out down to `y` before it returns; empty when there is
// nothing to restore.
QString reveal(double y);
// Empty when there is nothing to restore (an offset of 0 or less, or not a number).
QString scrollRestore(double y);
QString signature(const QString& documentToken, qint64 revision, const QString& theme);

} // namespace MarkdownPageScripts

} // namespace EditorUI
