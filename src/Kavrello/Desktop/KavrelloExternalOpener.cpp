/*
 * Checks what kind of URL it is given before passing it on to be opened. Each open method tests
 * first and short-circuits, so a refused URL reaches neither the caller's function nor the
 * desktop.
 */
#include "Kavrello/Desktop/KavrelloExternalOpener.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace Kavrello {

namespace {

bool openWith(const KavrelloExternalOpener::Open& open, const QUrl& url)
{
    return open ? open(url) : QDesktopServices::openUrl(url);
}

} // namespace

bool KavrelloExternalOpener::isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"https" || scheme == u"http") && !url.host().isEmpty();
}

bool KavrelloExternalOpener::isExistingFolder(const QUrl& url)
{
    // The local-file test comes first because toLocalFile gives an empty path for other schemes.
    // isDir follows symbolic links, so a link to a folder passes.
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

bool KavrelloExternalOpener::openWebAddress(const QUrl& url, const Open& open)
{
    return isWebAddress(url) && openWith(open, url);
}

bool KavrelloExternalOpener::openFolder(const QUrl& url, const Open& open)
{
    // Opens the resolved path, with links and ".." removed, instead of the spelling that was
    // passed in.
    return isExistingFolder(url) && openWith(open, QUrl::fromLocalFile(QFileInfo(url.toLocalFile()).canonicalFilePath()));
}

} // namespace Kavrello
