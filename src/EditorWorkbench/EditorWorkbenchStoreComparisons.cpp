/*
 * Opens comparisons and bundles of comparisons as editor tabs and keeps their contents in two
 * maps. A URL built from the id ties it together: it is the map key, the tab's bufferID and the
 * navigation target, so a tab carries no contents of its own. The open methods store the contents,
 * open a tab and then emit or just cache the navigation location. The refresh methods replace
 * contents that are already stored and refuse unknown ones. open goes the other way, from a URL
 * string back to an open tab or to stored contents.
 */
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/DiffViewStateStore.h"

namespace EditorWorkbench {

using EditorDomain::EditorGroup;
using EditorDomain::EditorTab;
using NavigationHistoryDomain::NavigationLocation;

const QString EditorWorkbenchStore::comparisonScheme = QStringLiteral("editor-workbench-diff");

namespace {
// The same id always gives the same URL, so opening a comparison again finds its tab.
QUrl virtualURL(const QString& host, const QString& id, const QString& fallbackFolder)
{
    QUrl url;
    url.setScheme(EditorWorkbenchStore::comparisonScheme);
    url.setHost(host);
    // Slashes are left alone so the id keeps its path form, and the rest is percent-encoded:
    // "src/a b.cpp" becomes "/src/a%20b.cpp". A literal percent sign in an id is encoded too, so
    // it is not taken for the start of an escape.
    url.setPath(u'/' + QString::fromUtf8(QUrl::toPercentEncoding(id, "/")), QUrl::TolerantMode);
    if (url.isValid())
        return url;
    // Here the folder takes over the host's part in telling a comparison from a bundle.
    return QUrl::fromLocalFile(fallbackFolder + id);
}
// A comparison's or a bundle's place: its id under `prefix`, reopened by its tab's URL.
NavigationLocation diffLocation(const QString& prefix, const QString& id, const QString& title, const QUrl& url)
{
    using namespace NavigationHistoryDomain;
    NavigationLocation location;
    // The prefix keeps the two kinds apart in the history: id "42" gives "diff:42" for a
    // comparison and "diff-bundle:42" for a bundle.
    location.id = NavigationLocationID { prefix + id };
    location.kind = NavigationLocationKind::gitDiff;
    location.title = title;
    location.subtitle = id;
    location.target = NavigationTarget::VirtualDocument { url.toString() };
    return location;
}
} // namespace

QUrl EditorWorkbenchStore::comparisonURL(const EditorDomain::EditorComparisonDocument& document)
{
    return virtualURL(QStringLiteral("comparison"), document.id, QStringLiteral("/editor-workbench-diff/"));
}

QUrl EditorWorkbenchStore::bundleURL(const EditorDomain::EditorComparisonBundle& bundle)
{
    return virtualURL(QStringLiteral("all-changes"), bundle.id, QStringLiteral("/editor-workbench-diff/all-changes/"));
}

// Empty when there is no group to open into or the workbench is closed. Otherwise callers go on
// with the returned tab, which can be another one than the tab built here.
std::optional<EditorTab> EditorWorkbenchStore::openComparisonTab(const QUrl& url, const QString& title)
{
    const auto groupID = targetGroupID();
    if (!groupID || closed_)
        return std::nullopt;
    EditorTab tab;
    tab.id = QUuid::createUuid();
    tab.bufferID = url;
    tab.title = title;
    tab.isPreview = true;
    // The layout service changes a copy, and setWindowState then takes over the result in one
    // step.
    EditorWindowState state = windowState_;
    const std::optional<EditorTab> opened = layoutService_.openTab(tab, *groupID, state);
    setWindowState(std::move(state));
    return opened ? *opened : tab;
}

void EditorWorkbenchStore::openComparison(const EditorDomain::EditorComparisonDocument& document, bool recordsNavigation)
{
    const QUrl url = comparisonURL(document);
    // Stored before the tab opens, because coordinator() renders the text of a comparison from
    // this map when it creates the editor.
    comparisonDocuments_.insert(url, document);
    followComparisonFiles();
    const auto tab = openComparisonTab(url, document.title);
    if (!tab)
        return;
    const NavigationLocation location = navigationLocation(document, tab->bufferID);
    if (recordsNavigation)
        emitNavigationLocation(location, tab->bufferID);
    else
        cacheNavigationLocation(location, tab->bufferID);
}

void EditorWorkbenchStore::openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle, bool recordsNavigation)
{
    const QUrl url = bundleURL(bundle);
    comparisonBundles_.insert(url, bundle);
    Q_EMIT comparisonBundlesChanged();
    const auto tab = openComparisonTab(url, bundle.title);
    if (!tab)
        return;
    // A bundle opened again under a new title renames the tabs that show it.
    retitleTabs(url, bundle.title);

    const NavigationLocation location = diffLocation(QStringLiteral("diff-bundle:"), bundle.id, bundle.title, tab->bufferID);
    if (recordsNavigation)
        emitNavigationLocation(location, tab->bufferID);
    else
        cacheNavigationLocation(location, tab->bufferID);
}

void EditorWorkbenchStore::retitleTabs(const QUrl& url, const QString& title)
{
    // The first tab of each group that shows the URL.
    EditorWindowState state = windowState_;
    for (EditorGroup& group : state.groups) {
        const auto found = std::find_if(group.tabs.begin(), group.tabs.end(), [&url](const EditorTab& shown) { return shown.bufferID == url; });
        if (found != group.tabs.end())
            found->title = title;
    }
    setWindowState(std::move(state));
}

// The result tells whether the comparison is known, not whether it changed: equal contents also
// give true.
bool EditorWorkbenchStore::refreshComparison(const EditorDomain::EditorComparisonDocument& document)
{
    const QUrl url = comparisonURL(document);
    const auto found = comparisonDocuments_.find(url);
    if (found == comparisonDocuments_.end())
        return false;
    // Equal contents stop here, so rereading a file that has not really changed causes no signal.
    if (*found == document)
        return true;
    *found = document;
    // The new contents may name another editable file or none, so the watches are adjusted to
    // them.
    followComparisonFiles();
    Q_EMIT comparisonDocumentsChanged();
    return true;
}

bool EditorWorkbenchStore::refreshComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle)
{
    const QUrl url = bundleURL(bundle);
    const auto found = comparisonBundles_.find(url);
    if (found == comparisonBundles_.end())
        return false;
    if (*found == bundle)
        return true;
    *found = bundle;
    Q_EMIT comparisonBundlesChanged();
    // Tabs keep their own copy of the title, which would otherwise stay at the old one.
    retitleTabs(url, bundle.title);
    return true;
}

bool EditorWorkbenchStore::open(const QString& uri, bool recordsNavigation)
{
    // Strict parsing turns a malformed string into an invalid URL instead of repairing it into one
    // that matches no tab.
    const QUrl url(uri, QUrl::StrictMode);
    if (uri.isEmpty() || !url.isValid())
        return false;
    for (auto it = windowState_.groups.cbegin(); it != windowState_.groups.cend(); ++it) {
        for (const EditorTab& tab : it->tabs) {
            // An open tab is preferred to opening again. It is just selected, and
            // recordsNavigation plays no part on this path.
            if (tab.bufferID == url) {
                selectTab(tab.id, it.key());
                return true;
            }
        }
    }
    if (const auto found = comparisonDocuments_.constFind(url); found != comparisonDocuments_.constEnd()) {
        // A copy is passed because openComparison inserts into the same map under the same key,
        // and a reference would point into the entry being replaced.
        openComparison(EditorDomain::EditorComparisonDocument(*found), recordsNavigation);
        return true;
    }
    if (const auto found = comparisonBundles_.constFind(url); found != comparisonBundles_.constEnd()) {
        openComparisonBundle(EditorDomain::EditorComparisonBundle(*found), recordsNavigation);
        return true;
    }
    return false;
}

void EditorWorkbenchStore::requestSectionReveal(const QString& path)
{
    // The new id makes each request distinct, so asking for the same path twice in a row still
    // gives a different value.
    pendingSectionReveal_ = EditorSectionReveal { path, QUuid::createUuid() };
    Q_EMIT pendingSectionRevealChanged();
}

// Gives a copy, which a later refresh of the stored comparison does not change.
std::optional<EditorDomain::EditorComparisonDocument> EditorWorkbenchStore::comparisonDocument(const EditorTab& tab) const
{
    const auto found = comparisonDocuments_.constFind(tab.bufferID);
    return found == comparisonDocuments_.constEnd() ? std::nullopt : std::optional(*found);
}

std::optional<EditorDomain::EditorComparisonBundle> EditorWorkbenchStore::comparisonBundle(const QUrl& url) const
{
    const auto found = comparisonBundles_.constFind(url);
    return found == comparisonBundles_.constEnd() ? std::nullopt : std::optional(*found);
}

NavigationLocation EditorWorkbenchStore::navigationLocation(const EditorDomain::EditorComparisonDocument& document, const QUrl& url) const
{
    return diffLocation(QStringLiteral("diff:"), document.id, document.title, url);
}

} // namespace EditorWorkbench
