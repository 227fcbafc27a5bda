#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

namespace EditorUI {

// What the preview hands the web view on every update.
struct MarkdownWebViewInputs {
    QString markdown;
    // "dark" or "light".
    QString theme = QStringLiteral("light");
    // The folder served under host "doc"; empty when the document is no file.
    QString documentDirectory;
    QString documentToken;
    qint64 revision = 0;
    double initialScrollY = 0;
};

// The Markdown web view as the application sees it. The library that links the web engine makes
// it (`tolvaCreateMarkdownWebView`); the application only includes this header and loads that
// library at the first preview, so a run without a preview starts no web engine. Main thread.
class MarkdownWebViewHandle : public QWidget {
public:
    using QWidget::QWidget;

    // Renders when the document token, the revision or the theme changed since the last render.
    virtual void setInputs(const MarkdownWebViewInputs& inputs) = 0;
    // Forgets the document, its callbacks and what was rendered, so the view and its loaded page
    // can serve another preview. The page keeps its content hidden until the next render, so the
    // same document shows again without being built anew.
    virtual void reset() = 0;
    // Evaluates a script in the page; the callback gets its result (for benchmarks and tests).
    virtual void runScript(const QString& script, std::function<void(const QVariant&)> done) = 0;

    // The page's vertical scroll offset, never negative, once scrolling paused.
    std::function<void(double)> onScrollChange;
    // A link the page wants opened outside it; the receiver decides whether it may.
    std::function<void(const QUrl&)> onOpenLink;
    // Each completed render, with the revision it showed.
    std::function<void(qint64)> onRendered;
};

// The library's one entry point.
using MarkdownWebViewFactory = MarkdownWebViewHandle* (*)(QWidget* parent);
inline constexpr char markdownWebViewFactoryName[] = "tolvaCreateMarkdownWebView";

} // namespace EditorUI
