#pragma once

#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorWorkbench/EditorUnsavedFile.h"
#include "EditorWorkbench/EditorWorkbenchDiagnosticSnapshot.h"
#include "NavigationHistoryDomain/NavigationLocation.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionSnapshot.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

class QObject;

namespace Kavrello {

// Lines and columns from 1, the start never after the end.
struct KavrelloOrderedTextRange {
    int startLine = 1;
    int startColumn = 1;
    int endLine = 1;
    int endColumn = 1;
    bool operator==(const KavrelloOrderedTextRange&) const = default;
};

// What workspace indexing is (re)started for.
struct KavrelloIndexingIntent {
    enum class Kind { folder, fileContext, search };
    Kind kind = Kind::folder;
    // The folder of a `folder` intent, the file or folder of a `fileContext` one.
    QUrl url;
    // The roots of a `search` intent.
    QList<QUrl> urls;
    bool operator==(const KavrelloIndexingIntent&) const = default;
};

// How far workspace indexing has got, over every root of the window.
struct KavrelloIndexingProgress {
    // Some root is scanning files, starting language services or indexing.
    bool isIndexing = false;
    // Roots that have an index snapshot, and the files indexed over all of them.
    int rootCount = 0;
    int fileCount = 0;
};

// The editor of one workspace: its tabs, groups and the actions the window's commands reach.
// Every member does nothing by default.
class KavrelloEditorWorkbenchInterface {
public:
    virtual ~KavrelloEditorWorkbenchInterface() = default;

    virtual bool hasOpenTabs() const { return false; }
    virtual bool hasActiveTab() const { return false; }
    // Focuses the window state's focused group, when it has one.
    virtual void focusFocusedGroup() { }
    virtual void focusActiveEditor() { }
    virtual void saveActiveDocument() { }
    virtual void openFind() { }
    virtual void closeFind() { }
    virtual void openGoToLine() { }
    virtual void selectAdjacentTab(bool reverse) { (void)reverse; }
    virtual void closeActiveTab() { }
    virtual void goToDefinition() { }
    virtual void findReferences() { }
    virtual void requestSectionReveal(const QString& path) { (void)path; }
};

// What the application store uses of the window's editor store. The base answers as a window
// without an editor: no workbench, nothing opens, nothing is indexed.
class KavrelloEditorStoreInterface {
public:
    using EditorWindowStates = QMap<QUuid, QJsonValue>;
    // Asks the user about unsaved text that cannot simply be written, and calls back once with
    // the answer.
    using UnsavedEditsAsker = std::function<void(const QList<EditorWorkbench::EditorUnsavedFile>&, std::function<void(EditorWorkbench::EditorCloseAnswer)>)>;

    // What the editor store calls back into the window; each may be empty.
    struct Hooks {
        std::function<QList<QUrl>()> searchRootsForActiveArea;
        // The folders of an area's workspace.
        std::function<QList<QUrl>(const QUuid& areaID)> workspaceRoots;
        // Shows or hides the active workspace's editor (the area id is not used).
        std::function<void(const QUuid& areaID, bool visible)> editorVisibilitySetter;
        std::function<void()> scheduleSessionSave;
        std::function<void(const NavigationHistoryDomain::NavigationLocation&, const QUuid& areaID)> navigationRecorder;
        std::function<void()> focusActivator;
        std::function<void()> textFocusAdoptedHandler;
    };

    virtual ~KavrelloEditorStoreInterface() = default;

    virtual void connect(Hooks hooks) { hooks_ = std::move(hooks); }
    const Hooks& hooks() const { return hooks_; }

    // Shows a file in the right panel's file tree; the window sets it once its panel exists.
    void setWorkspacePanelRevealHandler(std::function<void(const QUrl&)> handler) { workspacePanelRevealHandler_ = std::move(handler); }
    const std::function<void(const QUrl&)>& workspacePanelRevealHandler() const { return workspacePanelRevealHandler_; }

    virtual std::optional<QUuid> activeAreaID() const { return activeAreaID_; }
    virtual void setActiveAreaID(const std::optional<QUuid>& id) { activeAreaID_ = id; }
    // Makes sure the area has a workbench (created from its pending window state).
    virtual void ensureWorkbench(const QUuid& areaID) { (void)areaID; }
    // The area closed: its workbench hands on its unsaved texts and goes, with its state.
    virtual void removeWorkbench(const QUuid& areaID) { (void)areaID; }
    // The window closes or the application quits: every workbench hands on its unsaved texts
    // first; the window states stay readable for the session written after.
    virtual void closeAllWorkbenches() { }
    // Blocks until every write handed on so far is on disk or failed (at exit).
    virtual void waitForWrites() { }
    // At a start: opens in the area each file whose unsaved text an earlier write could not put
    // in it and kept in a copy, so that the copy is offered (a file gone since: the copy itself).
    virtual void openFilesWithKeptAsideText(const QUuid& areaID) { (void)areaID; }
    // Before the area (without one: every area of the window) closes at the user's word: asks
    // about text changed or deleted on disk or whose write failed, writes every unsaved text and
    // waits for the writes, asking again about those refused. `done` is called once: true when
    // nothing is left unwritten, false when the user cancelled (or nobody could be asked).
    virtual void prepareToClose(const std::optional<QUuid>& areaID, UnsavedEditsAsker ask, std::function<void(bool)> done)
    {
        (void)areaID;
        (void)ask;
        done(true);
    }
    // The active area's workbench; none without an active area or before it was made.
    virtual KavrelloEditorWorkbenchInterface* activeWorkbench() { return nullptr; }
    virtual EditorWindowStates editorWindowStates() const { return {}; }
    virtual void resetWorkbenches(const EditorWindowStates& states, const std::optional<QUuid>& activeAreaID)
    {
        (void)states;
        activeAreaID_ = activeAreaID;
    }

    // The active area's editor summed up for interface tests; the empty record without one.
    virtual EditorWorkbench::EditorWorkbenchDiagnosticSnapshot diagnosticSnapshot() const
    {
        return EditorWorkbench::EditorWorkbenchDiagnosticSnapshot::empty();
    }
    // Calls `changed`, while `context` lives, whenever the snapshot or the indexing progress may
    // read differently: the active area or its workbench, its tabs, its active editor. Never
    // here: nothing changes.
    virtual void observeChanges(QObject* context, std::function<void()> changed)
    {
        (void)context;
        (void)changed;
    }

    virtual KavrelloIndexingProgress indexingProgress() const { return {}; }
    // Calls `changed`, while `context` lives, whenever the indexing state changes.
    virtual void observeIndexing(QObject* context, std::function<void()> changed)
    {
        (void)context;
        (void)changed;
    }
    // The files and symbols indexed for the active area, for the palette; none before any.
    virtual std::optional<WorkspaceIndexingDomain::WorkspaceIndexCollectionSnapshot> indexSnapshot() const { return std::nullopt; }
    virtual void cancelIndexing(const QString& reason) { (void)reason; }
    // `debounce` waits for a burst of requests to settle before a run starts.
    virtual void updateIndexing(const KavrelloIndexingIntent& intent, bool debounce)
    {
        (void)intent;
        (void)debounce;
    }
    // Indexes the intent's roots at once, unless it has none that can be indexed: then the index
    // stays as it is.
    virtual void requestIndexing(const KavrelloIndexingIntent& intent) { (void)intent; }

    // Opens the file in the active area's workbench and shows the editor; nothing without an
    // active area. `userInitiated` is cleared for history moves.
    virtual void openFileInActiveArea(const QUrl& file, const std::optional<KavrelloOrderedTextRange>& selection, bool userInitiated)
    {
        (void)file;
        (void)selection;
        (void)userInitiated;
    }
    virtual void open(const NavigationHistoryDomain::NavigationLocation& location) { (void)location; }
    // Shows one file's comparison, or a bundle of them as one review (a bundle with the id of the
    // one shown replaces it), in the active area, giving it the keyboard when `takesKeyboard`;
    // false when this store shows no comparisons.
    virtual bool openComparison(const EditorDomain::EditorComparisonDocument& document, bool takesKeyboard = true)
    {
        (void)document;
        (void)takesKeyboard;
        return false;
    }
    virtual bool openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle, bool takesKeyboard = true)
    {
        (void)bundle;
        (void)takesKeyboard;
        return false;
    }
    // Gives every open comparison of the document's id in every area the document's contents,
    // without opening or selecting a tab; false when no area keeps one.
    virtual bool refreshComparison(const EditorDomain::EditorComparisonDocument& document)
    {
        (void)document;
        return false;
    }
    // Gives every review of the bundle's id in every area the bundle, without opening or
    // selecting a tab; false when no area keeps one.
    virtual bool refreshComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle)
    {
        (void)bundle;
        return false;
    }
    // How to ask a bundle's source for it again, by the bundle's id: a review's Reload runs it.
    virtual void setComparisonBundleReloader(const QString& bundleID, std::function<void()> reload)
    {
        (void)bundleID;
        (void)reload;
    }
    virtual void recordActiveEditorLocation() { }
    virtual void setEditorThemeSelection(const QString& rawValue) { (void)rawValue; }
    virtual void splitEditorRight() { }
    virtual void splitEditorDown() { }

private:
    Hooks hooks_;
    std::function<void(const QUrl&)> workspacePanelRevealHandler_;
    std::optional<QUuid> activeAreaID_;
};

} // namespace Kavrello
