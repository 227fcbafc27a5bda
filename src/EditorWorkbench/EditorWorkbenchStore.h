#pragma once

#include "EditorWorkbench/EditorKeptAsideCopies.h"
#include "EditorWorkbench/EditorWorkbenchDiagnosticSnapshot.h"
#include "EditorWorkbench/EditorWorkbenchLanguageServers.h"
#include "EditorWorkbench/EditorWorkbenchServices.h"
#include "EditorWorkbench/EditorUnsavedFile.h"

#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorDiffViewMode.h"
#include "EditorDomain/EditorHostCommand.h"
#include "EditorDomain/EditorLayoutService.h"
#include "EditorDomain/EditorWindowState.h"

#include "EditorEngine/Themes/EditorLineLayoutMode.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "NavigationHistoryDomain/NavigationLocation.h"

#include "AppMessaging/KavrelloTimerSource.h"

#include <QDateTime>
#include <QFutureWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace EditorUI {
class EditorCoordinator;
class DiffKeptEdits;
class DiffViewStateStore;
}
namespace FileSystemInfrastructure {
class FileChangeWatcher;
}

namespace EditorWorkbench {

// A request to show one file's section of an all-changes review; each request is a new token.
struct EditorSectionReveal {
    QString path;
    QUuid token;
    bool operator==(const EditorSectionReveal&) const = default;
};

// The editor of one workspace area: its groups of tabs in a tree of splits, one coordinator per
// open document, loading files in the background, saving them (on demand, after the last edit
// when autosave is on, when their last tab closes and when the workbench closes), and following
// what other programs write to them. Main thread.
//
// Unsaved text is never dropped silently: a document whose file could not be read stays
// read-only and is never written; a tab turns clean and the remembered disk text moves only when
// a write succeeded; a failed write keeps the text pending, the tab dirty and says why. Nor is
// another program's: every write expects the file to hold what was last read or written, a
// change or deletion on disk is shown and stops the autosave, and closing a file whose text
// cannot simply be written asks first. A tab with unsaved text closes once its text is on disk.
class EditorWorkbenchStore final : public QObject {
    Q_OBJECT
public:
    using EditorWindowState = EditorDomain::EditorWindowState;
    using EditorGroupID = EditorDomain::EditorGroupID;
    using EditorTab = EditorDomain::EditorTab;

    struct PendingInitialState {
        std::variant<EditorDomain::EditorRange, EditorDomain::EditorViewState> value;
    };

    struct Options {
        std::optional<EditorWindowState> windowState;
        EditorWorkbenchServices services;
        EditorEngine::EditorThemeMode themeMode = EditorEngine::EditorThemeMode::system;
        std::optional<QString> themeSelectionRaw;
        EditorEngine::EditorLineLayoutMode lineLayoutMode = EditorEngine::EditorLineLayoutMode::horizontalScroll;
        EditorDomain::EditorDiffViewMode diffViewMode = EditorDomain::EditorDiffViewMode::unified;
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        int fileWatchDebounceMilliseconds = 150;
        EditorWorkbenchLanguageServerServices languageServers;
    };

    explicit EditorWorkbenchStore(Options options, QObject* parent = nullptr);
    ~EditorWorkbenchStore() override;

    static constexpr int saveDebounceMilliseconds = 300;
    // Unsaved text is kept in a copy of its own once edits rested this long.
    static constexpr int unsavedCopyQuietMilliseconds = 1500;
    // A caret that moved within a document is recorded once it rested this long.
    static constexpr int navigationSelectionDebounceMilliseconds = 220;

    // ---- Published state ----
    const EditorWindowState& windowState() const { return windowState_; }
    EditorEngine::EditorThemeMode editorThemeMode() const { return themeMode_; }
    const QString& editorThemeSelectionRaw() const { return themeSelectionRaw_; }
    EditorEngine::EditorLineLayoutMode editorLineLayoutMode() const { return lineLayoutMode_; }
    EditorDomain::EditorDiffViewMode diffViewMode() const { return diffViewMode_; }
    void setDiffViewMode(EditorDomain::EditorDiffViewMode mode);
    const QSet<QUrl>& externalChangedURLs() const { return externalChangedURLs_; }
    // Open files deleted or moved away on disk; announced with `externalChangedURLsChanged`.
    const QSet<QUrl>& deletedURLs() const { return deletedURLs_; }
    // Why a file opened read-only (could not be read, not UTF-8, binary, too large); empty when it did not.
    QString readOnlyReason(const QUrl& url) const { return readOnlyReasons_.value(standardized(url)).message; }
    // A binary file has no text to show.
    bool isBinary(const QUrl& url) const { return readOnlyReasons_.value(standardized(url)).isBinary; }
    // Why the last write of a file failed; empty once a write succeeded.
    QString saveError(const QUrl& url) const { return saveErrors_.value(standardized(url)); }
    // The last write was refused because the file's mode says it is read-only.
    bool isRefusedAsReadOnly(const QUrl& url) const { return refusedAsReadOnly_.contains(standardized(url)); }

    std::optional<EditorTab> activeTab() const;
    bool hasOpenTabs() const;

    // ---- Opening and loading ----
    void openFile(const QUrl& file, const std::optional<EditorDomain::EditorRange>& selection, bool recordsNavigation);
    EditorUI::EditorCoordinator* coordinator(const EditorTab& tab);
    // The open coordinator of a document; null when none exists.
    EditorUI::EditorCoordinator* existingCoordinator(const QUrl& url) const;
    std::optional<EditorDomain::EditorViewState> cachedViewState(const QUrl& url) const;
    bool isLoaded(const QUrl& url) const { return loadedFileDocuments_.contains(standardized(url)); }
    bool isLoading(const QUrl& url) const { return documentLoadGenerations_.contains(standardized(url)); }

    // ---- Comparisons ----
    // Scheme of the tabs that show comparisons and bundles; never written into sessions.
    static const QString comparisonScheme;
    static QUrl comparisonURL(const EditorDomain::EditorComparisonDocument& document);
    static QUrl bundleURL(const EditorDomain::EditorComparisonBundle& bundle);
    void openComparison(const EditorDomain::EditorComparisonDocument& document, bool recordsNavigation);
    void openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle, bool recordsNavigation);
    // The comparison kept under the document's URL takes the document's contents, its tabs left as
    // they are (neither opened, selected nor renamed); false when none is kept.
    bool refreshComparison(const EditorDomain::EditorComparisonDocument& document);
    // Reopens a virtual document by its URL string: its open tab, or its kept comparison.
    bool open(const QString& uri, bool recordsNavigation);
    void requestSectionReveal(const QString& path);
    std::optional<EditorDomain::EditorComparisonDocument> comparisonDocument(const EditorTab& tab) const;
    std::optional<EditorDomain::EditorComparisonBundle> comparisonBundle(const QUrl& url) const;
    const std::optional<EditorSectionReveal>& pendingSectionReveal() const { return pendingSectionReveal_; }
    // Where the diff views keep their editors' places, by the tab URL's string.
    const std::shared_ptr<EditorUI::DiffViewStateStore>& diffViewStateStore() const { return diffViewStateStore_; }
    // A kept review takes the bundle's contents and its tabs the bundle's title, none opened or
    // selected; false when none is kept.
    bool refreshComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle);
    // Asks the source of the review kept under the URL for it again; false when none answers.
    bool reloadComparisonBundle(const QUrl& url);

    // ---- Edits typed into diffs and reviews ----
    // What this workbench's diffs and reviews could not write because the file changed on disk,
    // kept until the user answers: asked about at a close or a quit like unsaved text, kept in a
    // copy when the workbench closes without an answer. A file's diff shows the file as the disk
    // has it (followed while the diff is open) and offers Write Mine and Discard Mine.
    const std::shared_ptr<EditorUI::DiffKeptEdits>& diffKeptEdits() const { return diffKeptEdits_; }

    // The active tab, its editor and its comparison for the automation probes; changes nothing.
    EditorWorkbenchDiagnosticSnapshot diagnosticSnapshot() const;

    // ---- Commands on the active tab's editor ----
    // A comparison or review tab is asked through counters its view follows.
    void focusActiveEditor();
    void openFind();
    void closeFind();
    void openGoToLine();
    void goToDefinition();
    void findReferences();
    // Runs `action` on the active tab's editor, or says there is none.
    void runOnFocusedEditor(const std::function<void(EditorUI::EditorCoordinator&)>& action);
    int allChangesFindToken() const { return allChangesFindToken_; }
    int editorCaretFocusToken() const { return editorCaretFocusToken_; }
    bool showsComparison(const EditorTab& tab) const;

    // ---- Saving ----
    void handleDocumentChange(const EditorEngine::TextBuffer& text, const QUrl& url);
    void setDirty(bool dirty, const QUrl& url);
    void recordPendingText(const EditorEngine::TextBuffer& text, const QUrl& url);
    void dispatchSave(const QUrl& url, const QString& reason);
    std::optional<QUrl> saveActiveDocument();
    // Saves the tab's document as the user's save does, also when nothing was edited (a file
    // deleted on disk is written back); none for a tab that is not a file.
    std::optional<QUrl> saveDocument(const EditorTab& tab);
    bool hasPendingText(const QUrl& url) const { return pendingDocumentTexts_.contains(standardized(url)); }
    // The user's answer to a refused read-only file: its text is written over it (keeping its
    // mode), and so are later saves while the document is open.
    void overwriteReadOnly(const QUrl& url);
    // The copy this process keeps of the file's unsaved text; empty until one was written.
    QString unsavedCopy(const QUrl& url) const;
    // Writes handed to the save handler that have not answered yet.
    int savesInFlight() const { return int(savesInFlight_.size()); }

    // ---- Changes on disk ----
    void handleFileChange(const QUrl& url);
    void handleDiskChange(const QUrl& url, const EditorLoadResult& diskText);
    void markExternalChange(const QUrl& url);
    void clearExternalChange(const QUrl& url);
    void reloadFromDisk(const QUrl& url);
    // The banner's Keep Mine: the edits stay, and the next save writes them over the change the
    // banner showed (not over a later one).
    void keepMine(const QUrl& url);

    // ---- Text kept aside ----
    // A copy of text that an earlier write could not put in the file ("notes.txt.unsaved"),
    // offered while the file is open until the user answers; empty when there is none.
    QString keptAsideCopy(const QUrl& url) const { return keptAsideCopies_.value(standardized(url)).copy; }
    // The copy's text waited to be saved when the process that kept it ended (a crash, a kill),
    // rather than being refused by the disk.
    bool keptAsideWhileUnsaved(const QUrl& url) const
    {
        return keptAsideCopies_.value(standardized(url)).kept == EditorKeptAsideCopies::Kept::whileUnsaved;
    }
    // Puts the copy's text into the editor as one edit, which undo takes back to the file's text.
    void restoreKeptAside(const QUrl& url);
    // Opens the copy in a tab of its own beside the file.
    void openKeptAside(const QUrl& url);
    // Offers the copy no more.
    // None of the three deletes the copy: it stays on disk until the user deletes it.
    void dismissKeptAside(const QUrl& url);

    // ---- Closing files with unsaved text ----
    // Files whose unsaved text a close must ask about: changed or deleted on disk, or whose last
    // write failed.
    QList<EditorUnsavedFile> unsavedFilesNeedingAnswer() const;
    // The user's answer about such files: keep mine lets their text be written (over the change
    // shown, back into existence, or once more); drop mine discards their edits.
    void resolveUnsavedFiles(const QList<QUrl>& files, EditorCloseAnswer answer);
    // What a tab close waits on the user for; none when nothing is asked.
    const std::optional<QList<EditorUnsavedFile>>& closeQuestion() const { return closeQuestion_; }
    // Answers it: the close goes on after keep mine or drop mine, and does not after cancel.
    void answerCloseQuestion(EditorCloseAnswer answer);
    // Hands every unsaved text to the save handler and blocks until each write answered, so what
    // failed is known before a workspace or the application goes (then asked about).
    void saveAllAndWait();
    // Tabs waiting for their text to be on disk before they close.
    bool closesAfterSave(const QUrl& url) const { return closeAfterSave_.contains(standardized(url)); }

    // ---- Tabs, groups and splits ----
    void selectTab(const QUuid& tabID, const EditorGroupID& groupID);
    void closeTab(const QUuid& tabID, const EditorGroupID& groupID);
    void closeOtherTabs(const QUuid& tabID, const EditorGroupID& groupID);
    void closeTabsToRight(const QUuid& tabID, const EditorGroupID& groupID);
    void closeActiveTab();
    void selectAdjacentTab(bool reverse);
    void focusGroup(const EditorGroupID& groupID);
    void splitRight();
    void splitDown();
    void handleTextFocusAdopted(const QUrl& url);
    bool isOpenInAnyTab(const QUrl& key) const;

    // ---- Appearance ----
    void setEditorThemeSelection(const QString& raw);
    void setEditorLineLayoutMode(EditorEngine::EditorLineLayoutMode mode);
    // The editor font changed size: every editor keeps its place in the text.
    void rescaleScrollOffsets(double oldSize, double newSize);

    // ---- Lifecycle ----
    // Hands every unsaved text to the save handler, then stops all background work and forgets
    // every document. The window state stays readable.
    void closeWorkbench();

    // ---- Language servers ----
    EditorWorkbenchLanguageServers& languageServers() { return *languageServers_; }
    const EditorWorkbenchLanguageServers& languageServers() const { return *languageServers_; }

    // ---- Handlers; each may be empty ----
    std::function<void(const NavigationHistoryDomain::NavigationLocation&)> navigationHandler;
    std::function<void(const QUrl&, const EditorDomain::EditorViewState&)> viewStateHandler;
    std::function<void(const QString&)> feedbackHandler;
    std::function<void()> didBecomeEmptyHandler;
    std::function<void(const QUrl&)> activeDocumentHandler;
    std::function<void()> onTextFocusAdopted;
    std::function<void(const EditorDomain::EditorHostCommand&)> hostCommandHandler;
    // Asks a review's source (git) for the bundle again, which comes back through
    // `refreshComparisonBundle`; false when the bundle's source is not known.
    std::function<bool(const EditorDomain::EditorComparisonBundle&)> bundleReloadHandler;

    // A navigation location for a tab (file or virtual document).
    NavigationHistoryDomain::NavigationLocation navigationLocation(const EditorTab& tab);

    static QUrl standardized(const QUrl& url);

Q_SIGNALS:
    void windowStateChanged();
    void externalChangedURLsChanged();
    void closeQuestionChanged();
    // A file's copy of kept-aside text was found or answered.
    void keptAsideCopiesChanged();
    // A document's read-only reason, save error or loaded state changed.
    void documentStateChanged(const QUrl& url);
    void diffViewModeChanged();
    // A bundle was stored or replaced under its URL.
    void comparisonBundlesChanged();
    // A kept comparison was given new contents.
    void comparisonDocumentsChanged();
    // An edit of a diff or a review was kept, written over its file or let go.
    void diffKeptEditsChanged();
    void pendingSectionRevealChanged();
    void focusTokensChanged();
    void appearanceChanged();
    // The editor font changed size; views lay their text out afresh.
    void fontSizeChanged();
    // A document got its editor (made on first use, not when its tab opened).
    void editorCreated(const QUrl& url);
    // A short message for the user (navigation, failed saves and reloads, read-only files).
    void feedbackPosted(const QString& text);

private:
    friend class EditorWorkbenchLanguageServers;

    struct SaveInFlight {
        EditorEngine::TextBuffer text;
        quint64 generation = 0;
    };
    // A write handed to the save handler whose answer is still to be taken, by generation.
    struct SaveAnswer {
        QFuture<EditorSaveResult> future;
        QUrl file;
        EditorEngine::TextBuffer text;
    };
    struct TabPlace {
        QUuid tabID;
        EditorGroupID groupID;
        bool operator==(const TabPlace&) const = default;
    };
    // The texts a file's disk report may be ours for: the last known one and a write on its way.
    struct DiskTexts {
        std::optional<EditorEngine::TextBuffer> lastKnown;
        std::optional<EditorEngine::TextBuffer> inFlight;
        bool matches(const EditorEngine::TextBuffer& text) const;
        bool isSame(const DiskTexts& other) const;
    };

    // Runs `then` with the result on the main thread, always on a later turn (never inside the
    // caller, even when the work is already done); not at all once the store is gone.
    template <typename T, typename F>
    void whenReady(QFuture<T> future, F then)
    {
        auto* watcher = new QFutureWatcher<T>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [watcher, then = std::move(then)]() mutable {
            watcher->deleteLater();
            if (watcher->future().isCanceled() || watcher->future().resultCount() == 0)
                return;
            then(watcher->future().result());
        });
        watcher->setFuture(std::move(future));
    }
    void setWindowState(EditorWindowState state);
    QFuture<EditorLoadResult> readOffThread(const QUrl& file) const;
    std::optional<EditorGroupID> targetGroupID() const;
    void startDocumentLoad(EditorUI::EditorCoordinator* coordinator, const QUrl& file);
    void finishDocumentLoad(
        const QUrl& file, EditorUI::EditorCoordinator* coordinator, quint64 generation, EditorLoadResult result, const QDateTime& readFrom);
    void applyPendingInitialState(const QUrl& file, EditorUI::EditorCoordinator& coordinator);
    void handleEditorHostCommand(const EditorDomain::EditorHostCommand& command);
    void handleViewStateChange(const EditorDomain::EditorViewState& state, const EditorTab& tab);
    void stopSaveTimer(const QUrl& file);
    void armAutosave(const QUrl& file);
    void dispatchSave(const QUrl& file, const QString& reason, bool keepsTextWhenRefused);
    // What the file must hold for the next write: the text of a write on its way, else the last
    // known one.
    std::optional<EditorEngine::TextBuffer> expectedOnDisk(const QUrl& file) const;
    void takeSaveAnswer(quint64 generation, bool waited);
    // `waited`: a quit or a close waits for the answer, which is taken at once, disk read included.
    void finishSave(const QUrl& file, quint64 generation, const EditorEngine::TextBuffer& text, const EditorSaveResult& result, bool waited);
    bool isMarkedOnDisk(const QUrl& file) const { return externalChangedURLs_.contains(file) || deletedURLs_.contains(file); }
    void markDeleted(const QUrl& file);
    void clearDeleted(const QUrl& file);
    std::optional<EditorUnsavedFile> unsavedFileNeedingAnswer(const QUrl& file) const;
    // The kept diff edits of the files, as unsaved files to ask about.
    QList<EditorUnsavedFile> keptDiffEditsNeedingAnswer(const std::optional<QSet<QString>>& paths) const;
    // The files on disk the comparisons a closing tab takes with it show, when no other tab keeps them.
    QSet<QString> comparisonFilesReleased(const std::vector<EditorTab>& closing) const;
    void resolveKeptDiffEdits(const QList<QUrl>& files, EditorCloseAnswer answer);
    // Keeps each diff edit still kept in a copy of its own, at a close nobody answered.
    void keepDiffEditsInCopies();
    // A file a kept comparison shows on its new side is followed on disk while the comparison is
    // kept: each change reads it again and compares it with the old side.
    void followComparisonFiles();
    void comparisonFileChanged(const QUrl& file);
    // Asks about the files whose last tab goes with `closing` and whose text cannot simply be
    // written; `proceed` runs once they are answered. False when nothing needs asking.
    bool askBeforeClosing(const std::vector<EditorTab>& closing, std::function<void()> proceed);
    // A closing tab whose document goes with it and still has text to write: it stays until the
    // write landed. True when the tab was kept for that.
    bool closeAfterSave(const EditorTab& tab, const EditorGroupID& groupID);
    bool releasesDocument(const QUrl& key, const std::vector<EditorTab>& closing) const;
    void replaceKeepingViewState(EditorUI::EditorCoordinator& coordinator, const EditorEngine::TextBuffer& text);
    DiskTexts knownDiskTexts(const QUrl& file) const;
    // `isKnown`: whether the text is one of `knownDiskTexts`, when already found out.
    void applyDiskChange(const QUrl& file, const EditorLoadResult& diskText, std::optional<bool> isKnown);
    void releaseDocument(const EditorTab& tab);
    // Looks, off the main thread, for copies of the loaded file's text kept aside before.
    void lookForKeptAsideCopy(const QUrl& file);
    void forgetKeptAside(const QUrl& file);
    // After a save: a copy restored into the file goes once the file holds its text.
    void dropRestoredCopy(const QUrl& file);
    // Keeps the file's unsaved text in a copy once edits rested; `keepUnsavedCopy` writes it now.
    void armUnsavedCopy(const QUrl& file);
    void keepUnsavedCopy(const QUrl& file);
    // The text is no longer unsaved (on disk, or let go): its copy goes.
    void dropUnsavedCopy(const QUrl& file);
    // Hands the copy to a last write, which drops it or keeps the text in it; waits for the
    // copy's own writes first. Empty when there is none.
    QString takeUnsavedCopy(const QUrl& file);
    // The file has no text left to write: the pending text goes, and its copy.
    void dropPendingText(const QUrl& file);
    void closeTabs(const QUuid& tabID, const EditorGroupID& groupID, bool toTheRight);
    void stopBackgroundWork();
    void emitNavigation(const EditorTab& tab);
    std::optional<EditorTab> openComparisonTab(const QUrl& url, const QString& title);
    void retitleTabs(const QUrl& url, const QString& title);
    NavigationHistoryDomain::NavigationLocation navigationLocation(const EditorDomain::EditorComparisonDocument& document, const QUrl& url) const;
    void emitNavigationLocation(const NavigationHistoryDomain::NavigationLocation& location, const QUrl& url);
    void cacheNavigationLocation(const NavigationHistoryDomain::NavigationLocation& location, const QUrl& url);
    void recordNavigationLocation(const NavigationHistoryDomain::NavigationLocation& location, const QUrl& url);
    void cancelNavigationEmission(const QUrl& key);
    void feedback(const QString& text);
    // A message a banner already shows (the readiness banner's, a failed write's): handed to
    // the feedback handler, not shown a second time in the group.
    void readinessFeedback(const QString& text);

    EditorWindowState windowState_;
    EditorDomain::EditorLayoutService layoutService_;
    EditorEngine::EditorThemeMode themeMode_;
    QString themeSelectionRaw_;
    EditorEngine::EditorLineLayoutMode lineLayoutMode_;
    EditorDomain::EditorDiffViewMode diffViewMode_;
    EditorWorkbenchServices services_;
    std::shared_ptr<AppMessaging::KavrelloTimerSource> timers_;

    QHash<QUrl, std::shared_ptr<EditorUI::EditorCoordinator>> coordinators_;
    QSet<QUrl> loadedFileDocuments_;
    QHash<QUrl, quint64> documentLoadGenerations_;
    quint64 nextGeneration_ = 0;
    QHash<QUrl, PendingInitialState> pendingDocumentInitialStates_;
    QHash<QUrl, EditorDomain::EditorViewState> viewStateCache_;
    QHash<QUrl, EditorEngine::TextBuffer> pendingDocumentTexts_;
    QHash<QUrl, std::shared_ptr<AppMessaging::KavrelloTimer>> saveTimers_;
    QHash<QUrl, SaveInFlight> savesInFlight_;
    QHash<QUrl, EditorEngine::TextBuffer> lastKnownDiskText_;
    struct ReadOnlyReason {
        QString message;
        bool isBinary = false;
    };
    QHash<QUrl, ReadOnlyReason> readOnlyReasons_;
    QHash<QUrl, QString> saveErrors_;
    QSet<QUrl> externalChangedURLs_;
    // The text seen on disk when a file was marked changed: Keep Mine writes over it, not over
    // a later change.
    QHash<QUrl, EditorEngine::TextBuffer> externalDiskTexts_;
    QSet<QUrl> deletedURLs_;
    QHash<QUrl, EditorKeptAsideCopies::Copy> keptAsideCopies_;
    // Unsaved text kept in a copy of its own after a quiet time, so that a crash or a kill loses
    // nothing: the timer of the next copy, and the copy's writes and its removal, each run after
    // the one before (the last one answers the copy's path).
    struct UnsavedCopy {
        std::shared_ptr<AppMessaging::KavrelloTimer> timer;
        QFuture<QString> last;
    };
    QHash<QUrl, UnsavedCopy> unsavedCopies_;
    // Read-only files the user chose to write over, while their document is open.
    QSet<QUrl> overwritesReadOnly_;
    // Files whose last write was refused because their mode says read-only.
    QSet<QUrl> refusedAsReadOnly_;
    // Copies whose text Restore put in the editor, by their file, until a save puts it on disk.
    QHash<QUrl, QString> restoredCopies_;
    std::map<quint64, SaveAnswer> saveAnswers_;
    QHash<QUrl, QList<TabPlace>> closeAfterSave_;
    std::optional<QList<EditorUnsavedFile>> closeQuestion_;
    std::function<void()> closeQuestionProceed_;
    QHash<QUrl, NavigationHistoryDomain::NavigationLocation> navigationLocationCache_;
    QHash<QUrl, NavigationHistoryDomain::NavigationLocation> pendingNavigationLocations_;
    QHash<QUrl, std::shared_ptr<AppMessaging::KavrelloTimer>> navigationEmissionTimers_;
    QHash<QUrl, EditorDomain::EditorComparisonDocument> comparisonDocuments_;
    QHash<QUrl, EditorDomain::EditorComparisonBundle> comparisonBundles_;
    std::optional<EditorSectionReveal> pendingSectionReveal_;
    int allChangesFindToken_ = 0;
    int editorCaretFocusToken_ = 0;
    std::shared_ptr<EditorUI::DiffViewStateStore> diffViewStateStore_;
    std::unique_ptr<FileSystemInfrastructure::FileChangeWatcher> fileChangeWatcher_;
    std::shared_ptr<EditorUI::DiffKeptEdits> diffKeptEdits_;
    // Why writing a kept diff edit over its file failed at the user's word, by its path.
    QHash<QString, QString> diffKeptEditErrors_;
    // Made when a diff first shows a file on disk: a watcher is a thread of its own.
    std::unique_ptr<FileSystemInfrastructure::FileChangeWatcher> comparisonWatcher_;
    int fileWatchDebounceMilliseconds_ = 150;
    QSet<QString> comparisonWatched_;
    // Bumped by each read of a followed file: a slower, older read is dropped.
    QHash<QString, quint64> comparisonReads_;
    bool closed_ = false;
    std::unique_ptr<EditorWorkbenchLanguageServers> languageServers_;
};

} // namespace EditorWorkbench
