/*
 * Builds JavaScript source as strings for the caller to run. One script defines a message handler
 * over the web channel and another posts scroll offsets through it; the rest call
 * window.ZirkoViewer or scroll the window. Text enters a script through jsonString and offsets
 * through offset(), so both arrive as valid literals, and calls to the viewer do nothing while it
 * is undefined.
 */
#include "EditorUI/MarkdownWeb/MarkdownPageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace EditorUI::MarkdownPageScripts {

// Each scroll event cancels the pending timer and starts a new one, so a burst ends in one
// message. The handler is looked up when the timer fires; if there is none, that offset is
// dropped.
QString scrollReporting()
{
    return QStringLiteral(
        "(function () {\n"
        "  var t;\n"
        "  window.addEventListener('scroll', function () {\n"
        "    clearTimeout(t);\n"
        "    t = setTimeout(function () {\n"
        "      if (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.zirko) {\n"
        "        var y = window.scrollY || document.documentElement.scrollTop || 0;\n"
        "        window.webkit.messageHandlers.zirko.postMessage({ type: 'scroll', y: y });\n"
        "      }\n"
        "    }, 120);\n"
        "  }, { passive: true });\n"
        "})();");
}

// connect() looks for the transport every 10 ms, for about five seconds at most. Once the channel
// is up, the target is set and the queue drained in the same callback, so queued messages go out
// before newer ones.
QString messageHandlerShim()
{
    // The channel's transport may arrive after the document is created: until it does, messages
    // wait in order.
    return QStringLiteral(
        "(function () {\n"
        "  var queue = [], target = null, tries = 0;\n"
        "  function post(body) { if (target) target.postMessage(body); else queue.push(body); }\n"
        "  window.webkit = window.webkit || {};\n"
        "  window.webkit.messageHandlers = window.webkit.messageHandlers || {};\n"
        "  window.webkit.messageHandlers.zirko = { postMessage: post };\n"
        "  function connect() {\n"
        "    if (!(window.qt && window.qt.webChannelTransport)) {\n"
        "      if (++tries < 500) setTimeout(connect, 10);\n"
        "      return;\n"
        "    }\n"
        "    new QWebChannel(window.qt.webChannelTransport, function (channel) {\n"
        "      target = channel.objects.zirko;\n"
        "      queue.splice(0).forEach(function (body) { target.postMessage(body); });\n"
        "    });\n"
        "  }\n"
        "  connect();\n"
        "})();");
}

QString jsonString(const QString& text)
{
    // Wrapping the text in an array lets Qt do the quoting, so quotes, backslashes and line breaks
    // in it cannot end the literal early.
    const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    // "[" literal "]"
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString render(const QString& markdown, const QString& theme)
{
    return QStringLiteral("window.ZirkoViewer && window.ZirkoViewer.render(") + jsonString(markdown) + QStringLiteral(", {\"theme\":")
        + jsonString(theme) + QStringLiteral("});");
}

QString hide()
{
    return QStringLiteral("window.ZirkoViewer && window.ZirkoViewer.hide && window.ZirkoViewer.hide(); window.scrollTo(0, 0);");
}

namespace {
// The shortest decimal form with at least one fractional digit; empty for nothing to restore.
QString offset(double y)
{
    // Written as a negated comparison so that NaN, which compares false with everything, is caught
    // too.
    if (!(y > 0) || !std::isfinite(y))
        return {};
    QString number = QString::number(y, 'g', QLocale::FloatingPointShortest);
    // 120 becomes "120.0" and 0.5 stays as it is; a form with an exponent, such as "1e+21", would
    // no longer be a number with ".0" behind it.
    if (!number.contains(u'.') && !number.contains(u'e'))
        number += QStringLiteral(".0");
    return number;
}
} // namespace

QString reveal(double y)
{
    const QString number = offset(y);
    if (number.isEmpty())
        return {};
    return QStringLiteral("window.ZirkoViewer && window.ZirkoViewer.reveal && window.ZirkoViewer.reveal(") + number + QStringLiteral(");");
}

QString scrollRestore(double y)
{
    const QString number = offset(y);
    if (number.isEmpty())
        return {};
    // The scroll waits for the next animation frame instead of running at once.
    return QStringLiteral("requestAnimationFrame(function(){ window.scrollTo(0, ") + number + QStringLiteral("); });");
}

QString signature(const QString& documentToken, qint64 revision, const QString& theme)
{
    // The separator keeps the fields apart: without it, token "a1" with revision 2 and token "a"
    // with revision 12 would give the same text.
    return documentToken + QChar(0x0001) + QString::number(revision) + QChar(0x0001) + theme;
}

} // namespace EditorUI::MarkdownPageScripts
