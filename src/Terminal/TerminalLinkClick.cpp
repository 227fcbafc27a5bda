#include "Terminal/TerminalLinkClick.h"

namespace Terminal {

TerminalLinkClick::Outcome TerminalLinkClick::decide(const QString& linkText, const QUrl& workingDirectory,
    bool interfaceTestLaunch)
{
    // "main.c:12:3" reads as a URL of scheme "main.c": a location that names a file in the folder
    // is a file link first.
    const auto target = TerminalFileLinkResolver::resolve(linkText, workingDirectory);
    const QUrl url(linkText, QUrl::StrictMode);
    const bool webLink = !target && url.isValid() && !url.scheme().isEmpty()
        && url.scheme().compare(QStringLiteral("file"), Qt::CaseInsensitive) != 0;
    if (webLink) {
        if (interfaceTestLaunch)
            return RecordURL { QStringLiteral("url:") + linkText };
        return PassToTerminal {};
    }
    if (target) {
        const QString diagnostics = QStringLiteral("%1:%2:%3").arg(target->url.toLocalFile()).arg(target->line).arg(target->column);
        return OpenFile { *target, diagnostics };
    }
    return PassToTerminal {};
}

} // namespace Terminal
