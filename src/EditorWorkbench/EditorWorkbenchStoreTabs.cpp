#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/DiffViewStateStore.h"
#include "EditorUI/Model/EditorCoordinator.h"

#include "FileSystemInfrastructure/FileChangeWatcher.h"

#include <malloc.h>

namespace EditorWorkbench {

namespace {

// A mebibyte of text, where the editor counts a file as large.
constexpr qint64 largeDocumentLength = 1'048'576;

} // namespace

using EditorDomain::EditorGroup;
using EditorDomain::EditorTab;

void EditorWorkbenchStore::selectTab(const QUuid& tabID, const EditorGroupID& groupID)
{
    const auto found = windowState_.groups.constFind(groupID);
    if (found == windowState_.groups.constEnd())
        return;
    EditorWindowState state = windowState_;
    EditorGroup group = *found;
    layoutService_.groupService.select(tabID, group);
    state.groups.insert(groupID, group);
    layoutService_.focusGroup(groupID, state);
    setWindowState(std::move(state));
    const EditorTab* active = group.activeTab();
    if (!active)
        return;
    const EditorTab tab = *active;
    const QUrl url = standardized(tab.bufferID);
    EditorUI::EditorCoordinator* editor = coordinator(tab);
    if (const auto cached = cachedViewState(url); editor && cached && loadedFileDocuments_.contains(url))
        editor->restoreViewState(*cached);
    emitNavigation(tab);
    if (url.isLocalFile() && activeDocumentHandler)
        activeDocumentHandler(url);
}

void EditorWorkbenchStore::closeTab(const QUuid& tabID, const EditorGroupID& groupID)
{
    if (const auto group = windowState_.groups.constFind(groupID); group != windowState_.groups.constEnd()) {
        if (const qsizetype index = group->indexOfTab(tabID); index >= 0) {
            const EditorTab tab = group->tabs[size_t(index)];
            if (askBeforeClosing({ tab }, [this, tabID, groupID] { closeTab(tabID, groupID); }))
                return;
            // Its text is written first; the tab stays open with it should the write fail.
            if (closeAfterSave(tab, groupID))
                return;
        }
    }
    EditorWindowState state = windowState_;
    const auto found = state.groups.find(groupID);
    if (found == state.groups.end())
        return;
    const std::optional<EditorTab> closed = layoutService_.groupService.close(tabID, *found);
    if (found->tabs.empty())
        layoutService_.closeGroup(groupID, state);
    setWindowState(std::move(state));
    if (closed)
        releaseDocument(*closed);
    if (!hasOpenTabs() && didBecomeEmptyHandler)
        didBecomeEmptyHandler();
}

void EditorWorkbenchStore::closeOtherTabs(const QUuid& tabID, const EditorGroupID& groupID)
{
    closeTabs(tabID, groupID, false);
}

void EditorWorkbenchStore::closeTabsToRight(const QUuid& tabID, const EditorGroupID& groupID)
{
    closeTabs(tabID, groupID, true);
}

void EditorWorkbenchStore::closeTabs(const QUuid& tabID, const EditorGroupID& groupID, bool toTheRight)
{
    const auto found = windowState_.groups.constFind(groupID);
    if (found == windowState_.groups.constEnd())
        return;
    const EditorGroup before = *found;
    EditorGroup group = before;
    const std::vector<EditorTab> removed
        = toTheRight ? layoutService_.groupService.closeToRight(tabID, group) : layoutService_.groupService.closeOthers(tabID, group);
    if (removed.empty())
        return;
    if (askBeforeClosing(removed, [this, tabID, groupID, toTheRight] { closeTabs(tabID, groupID, toTheRight); }))
        return;
    // Tabs whose document goes with them and still has text to write stay, in their places,
    // until the write landed.
    std::vector<EditorTab> held;
    std::vector<EditorTab> released;
    for (const EditorTab& tab : removed) {
        const QUrl key = standardized(tab.bufferID);
        const bool writes = pendingDocumentTexts_.contains(key) && loadedFileDocuments_.contains(key) && services_.saveHandler && key.isLocalFile();
        (writes && releasesDocument(key, removed) ? held : released).push_back(tab);
    }
    if (!held.empty()) {
        std::vector<EditorTab> kept;
        for (const EditorTab& tab : before.tabs) {
            const auto isHeld = std::any_of(held.cbegin(), held.cend(), [&tab](const EditorTab& each) { return each.id == tab.id; });
            if (isHeld || group.containsTab(tab.id))
                kept.push_back(tab);
        }
        group.tabs = std::move(kept);
    }
    EditorWindowState state = windowState_;
    state.groups.insert(groupID, group);
    setWindowState(std::move(state));
    for (const EditorTab& tab : released)
        releaseDocument(tab);
    for (const EditorTab& tab : held) {
        QList<TabPlace>& places = closeAfterSave_[standardized(tab.bufferID)];
        if (!places.contains(TabPlace { tab.id, groupID }))
            places.append(TabPlace { tab.id, groupID });
    }
    for (const EditorTab& tab : held)
        dispatchSave(tab.bufferID, QStringLiteral("closeTab"));
}

void EditorWorkbenchStore::closeActiveTab()
{
    const auto groupID = targetGroupID();
    if (!groupID)
        return;
    const auto found = windowState_.groups.constFind(*groupID);
    if (found == windowState_.groups.constEnd() || !found->activeTabID)
        return;
    closeTab(*found->activeTabID, *groupID);
}

void EditorWorkbenchStore::selectAdjacentTab(bool reverse)
{
    if (!windowState_.focusedGroupID)
        return;
    const auto found = windowState_.groups.constFind(*windowState_.focusedGroupID);
    if (found == windowState_.groups.constEnd() || !found->activeTabID)
        return;
    const qsizetype count = qsizetype(found->tabs.size());
    const qsizetype index = found->indexOfTab(*found->activeTabID);
    if (count < 2 || index < 0)
        return;
    const qsizetype next = reverse ? (index - 1 + count) % count : (index + 1) % count;
    selectTab(found->tabs[size_t(next)].id, *windowState_.focusedGroupID);
}

void EditorWorkbenchStore::focusGroup(const EditorGroupID& groupID)
{
    EditorWindowState state = windowState_;
    layoutService_.focusGroup(groupID, state);
    setWindowState(std::move(state));
}

void EditorWorkbenchStore::splitRight()
{
    EditorWindowState state = windowState_;
    layoutService_.splitRight(state);
    setWindowState(std::move(state));
}

void EditorWorkbenchStore::splitDown()
{
    EditorWindowState state = windowState_;
    layoutService_.splitDown(state);
    setWindowState(std::move(state));
}

void EditorWorkbenchStore::handleTextFocusAdopted(const QUrl&)
{
    // The group is not guessed from the file, which two groups may show: a press in a group makes
    // it the focused one (its view sees to that), and the keyboard coming back to a text (a menu
    // or the palette closing) leaves the group the user last used.
    if (onTextFocusAdopted)
        onTextFocusAdopted();
}

bool EditorWorkbenchStore::isOpenInAnyTab(const QUrl& key) const
{
    for (const EditorGroup& group : windowState_.groups) {
        for (const EditorTab& tab : group.tabs) {
            if (standardized(tab.bufferID) == key)
                return true;
        }
    }
    return false;
}

void EditorWorkbenchStore::releaseDocument(const EditorTab& tab)
{
    const QUrl key = standardized(tab.bufferID);
    if (isOpenInAnyTab(key))
        return;
    if (const auto* editor = existingCoordinator(key); editor && key.isLocalFile())
        languageServers_->detachLanguageServer(key, editor->document().language);
    // Text left here could not wait for its write (closes hold their tab until it landed): a
    // refusal keeps it in a file of its own.
    dispatchSave(key, QStringLiteral("closeTab"), true);
    // With nothing left to write, what was kept of it goes.
    dropUnsavedCopy(key);
    overwritesReadOnly_.remove(key);
    refusedAsReadOnly_.remove(key);
    fileChangeWatcher_->unwatch(key);
    lastKnownDiskText_.remove(key);
    clearExternalChange(key);
    if (deletedURLs_.remove(key))
        Q_EMIT externalChangedURLsChanged();
    // Offered again when the file opens again: only an answer forgets a copy.
    if (keptAsideCopies_.remove(key))
        Q_EMIT keptAsideCopiesChanged();
    restoredCopies_.remove(key);
    closeAfterSave_.remove(key);
    // What was said of the document goes with it: it starts over when opened again.
    if (saveErrors_.remove(key))
        Q_EMIT documentStateChanged(key);
    documentLoadGenerations_.remove(key);
    loadedFileDocuments_.remove(key);
    pendingDocumentInitialStates_.remove(key);
    pendingDocumentTexts_.remove(key);
    saveTimers_.remove(key);
    readOnlyReasons_.remove(key);
    viewStateCache_.remove(key);
    navigationLocationCache_.remove(key);
    cancelNavigationEmission(key);
    if (comparisonDocuments_.remove(key))
        followComparisonFiles();
    if (comparisonBundles_.remove(key))
        Q_EMIT comparisonBundlesChanged();
    if (key.scheme() == comparisonScheme)
        diffViewStateStore_->removeState(key.toString());
    if (windowState_.viewStates.contains(key) || windowState_.viewStates.contains(tab.bufferID)) {
        EditorWindowState state = windowState_;
        state.viewStates.remove(key);
        state.viewStates.remove(tab.bufferID);
        setWindowState(std::move(state));
    }
    // Freed on the next turn: a view may still hold it until it hears of the change.
    if (auto coordinator = coordinators_.take(key)) {
        coordinator->documentChangeHandler = nullptr;
        QMetaObject::invokeMethod(
            this,
            [coordinator]() mutable {
                const bool large = coordinator->buffer().utf16Length() > largeDocumentLength;
                coordinator.reset();
                // The allocator keeps freed pages for reuse; a large file's are given back to
                // the system, so closing it lowers what the process holds.
                if (large)
                    malloc_trim(0);
            },
            Qt::QueuedConnection);
    }
    languageServers_->clearLanguageServerReadiness(key);
}

} // namespace EditorWorkbench
