/*
 * Default behaviour of a view's client: links go to the desktop only after openableLink has
 * accepted them, the bell beeps, and OSC 1337 payloads are dropped.
 */
#include "Marrowick/View/TerminalViewDelegate.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>

namespace Marrowick {

std::optional<QUrl> TerminalViewDelegate::openableLink(const std::string& link)
{
    // Strict parsing makes a malformed link invalid instead of repairing it, and a link without a
    // scheme counts as relative, so "example/page" is refused.
    const QUrl url(QString::fromStdString(link), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return url;
    if (scheme == QLatin1String("file")) {
        // Only a file on this machine that is there now; a host part names another machine.
        const QString host = url.host();
        if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        const QFileInfo info(url.path());
        // A directory exists but is not a file, so it is refused as well.
        if (url.path().isEmpty() || !info.exists() || !info.isFile())
            return std::nullopt;
        return url;
    }
    return std::nullopt;
}

// A refused link is dropped silently: the caller gets no sign of it.
void TerminalViewDelegate::requestOpenLink(TerminalView&, const std::string& link, const LinkParameters&)
{
    if (const auto url = openableLink(link))
        QDesktopServices::openUrl(*url);
}

void TerminalViewDelegate::bell(TerminalView&)
{
    QApplication::beep();
}

void TerminalViewDelegate::osc1337Content(TerminalView&, std::span<const std::uint8_t>) { }

} // namespace Marrowick
