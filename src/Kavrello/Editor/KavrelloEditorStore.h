#pragma once

#include "Kavrello/Editor/KavrelloEditorIndexing.h"
#include "Kavrello/Editor/KavrelloEditorWorkbench.h"
#include "Kavrello/Editor/KavrelloEditorStoreInterface.h"

#include "EditorWorkbench/EditorWorkbenchFileSaver.h"
#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorEngine/Themes/EditorLineLayoutMode.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

namespace Settings {
class SettingsStore;
}
namespace EditorUI {
class EditorCoordinator;
class EditorFontSettings;
}

namespace Kavrello {

// The editor side of one window: a workbench per workspace area, made when the area first needs
// an editor and kept while the area exists; restored window states wait for their area's
// workbench. The window's editor commands reach the active area's workbench; the theme and line
// layout settings reach every editor. Main thread.
class KavrelloEditorStore final : public QObject, public KavrelloEditorStoreInterface {
    Q_OBJECT
public:
    struct Options {
        Settings::SettingsStore* settings = nullptr;      // the application's when null
        EditorUI::EditorFontSettings* fontSettings = nullptr; // the shared ones when null
        std::shared_ptr<AppMessaging::KavrelloTimerSource> timers;
        // Reads files for the workbenches; the UTF-8 loader when empty (tests replace it).
        std::function<EditorWorkbench::EditorLoadResult(const QUrl&)> textLoader;
        // Finished indexing states kept by set of roots.
        int maximumCachedIndexingStates = 8;
    };

    KavrelloEditorStore();
    explicit KavrelloEditorStore(Options options);
    ~KavrelloEditorStore() override;

    // The area's workbench, made from its pending restored state on first use.
    EditorWorkbench::EditorWorkbenchStore& workbench(const QUuid& areaID);
    EditorWorkbench::EditorWorkbenchStore* existingWorkbench(const QUuid& areaID) const;
    // Closes the area's workbench (its unsaved texts written first) and forgets its state.
    void removeWorkbench(const QUuid& areaID) override;

    void ensureWorkbench(const QUuid& areaID) override { workbench(areaID); }
    KavrelloEditorWorkbenchInterface* activeWorkbench() override;
    EditorWindowStates editorWindowStates() const override;
    void resetWorkbenches(const EditorWindowStates& states, const std::optional<QUuid>& activeAreaID) override;
    void closeAllWorkbenches() override;
    void waitForWrites() override;
    void openFilesWithKeptAsideText(const QUuid& areaID) override;
    void prepareToClose(const std::optional<QUuid>& areaID, UnsavedEditsAsker ask, std::function<void(bool)> done) override;

    KavrelloIndexingProgress indexingProgress() const override { return indexing_->progress(); }
    void observeIndexing(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(indexing_.get(), &KavrelloEditorIndexing::stateChanged, context, std::move(changed));
    }
    std::optional<WorkspaceIndexingDomain::WorkspaceIndexCollectionSnapshot> indexSnapshot() const override;
    void updateIndexing(const KavrelloIndexingIntent& intent, bool debounce) override { indexing_->update(intent, debounce); }
    void requestIndexing(const KavrelloIndexingIntent& intent) override { indexing_->request(intent); }
    void cancelIndexing(const QString& reason) override { indexing_->cancel(reason); }
    KavrelloEditorIndexing& indexing() const { return *indexing_; }

    // The active area's editor for the automation probes; the empty snapshot without one.
    EditorWorkbench::EditorWorkbenchDiagnosticSnapshot diagnosticSnapshot() const override;
    void observeChanges(QObject* context, std::function<void()> changed) override;
    void setActiveAreaID(const std::optional<QUuid>& id) override;

    void openFileInActiveArea(const QUrl& file, const std::optional<KavrelloOrderedTextRange>& selection, bool userInitiated) override;
    void open(const NavigationHistoryDomain::NavigationLocation& location) override;
    bool openComparison(const EditorDomain::EditorComparisonDocument& document, bool takesKeyboard = true) override;
    bool openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle, bool takesKeyboard = true) override;
    bool refreshComparison(const EditorDomain::EditorComparisonDocument& document) override;
    bool refreshComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle) override;
    void setComparisonBundleReloader(const QString& bundleID, std::function<void()> reload) override;
    void recordActiveEditorLocation() override;
    void setEditorThemeSelection(const QString& rawValue) override;
    void setEditorLineLayoutMode(EditorEngine::EditorLineLayoutMode mode);
    void splitEditorRight() override;
    void splitEditorDown() override;

    EditorEngine::EditorThemeMode editorThemeMode() const { return themeMode_; }
    const QString& editorThemeSelectionRaw() const { return themeSelectionRaw_; }
    EditorEngine::EditorLineLayoutMode editorLineLayoutMode() const { return lineLayoutMode_; }

    // The state written into a session: comparison tabs and their view states left out, every
    // tab clean (unsaved text is written before a session is, never kept in it).
    static EditorDomain::EditorWindowState persistableWindowState(const EditorDomain::EditorWindowState& state);

Q_SIGNALS:
    // The area's workbench was made or replaced; its views follow the new one.
    void workbenchChanged(const QUuid& areaID);
    // What `diagnosticSnapshot` or the indexing progress reads may have changed.
    void editorStateChanged();

private:
    std::unique_ptr<EditorWorkbench::EditorWorkbenchStore> makeWorkbench(const QUuid& areaID,
        std::optional<EditorDomain::EditorWindowState> state);
    // Shows the editor, runs the operation on the active area's workbench and, when
    // `takesKeyboard`, gives the editor the keyboard.
    template <typename Operation>
    void withActiveWorkbench(Operation operation, bool takesKeyboard = true);
    Settings::SettingsStore& settings() const;
    // The area's workbench, or every workbench without an area.
    std::vector<EditorWorkbench::EditorWorkbenchStore*> workbenchesOf(const std::optional<QUuid>& areaID) const;
    QList<EditorWorkbench::EditorUnsavedFile> unsavedFilesNeedingAnswer(const std::optional<QUuid>& areaID) const;
    // Watches the active area's workbench and its active editor, and says that something changed.
    void followActiveEditor();

    Options options_;
    EditorEngine::EditorThemeMode themeMode_ = EditorEngine::EditorThemeMode::system;
    QString themeSelectionRaw_;
    EditorEngine::EditorLineLayoutMode lineLayoutMode_ = EditorEngine::EditorLineLayoutMode::horizontalScroll;
    std::map<QUuid, std::unique_ptr<EditorWorkbench::EditorWorkbenchStore>> workbenches_;
    QHash<QUuid, EditorDomain::EditorWindowState> pendingWindowStates_;
    // How each review's source is asked for it again, by the bundle's id.
    QHash<QString, std::function<void()>> bundleReloaders_;
    std::unique_ptr<KavrelloEditorWorkbench> activeAdapter_;
    EditorWorkbench::EditorWorkbenchFileSaver saver_;
    std::unique_ptr<KavrelloEditorIndexing> indexing_;
    bool observed_ = false;
    QPointer<EditorWorkbench::EditorWorkbenchStore> watchedWorkbench_;
    QList<QMetaObject::Connection> workbenchConnections_;
    QPointer<EditorUI::EditorCoordinator> watchedEditor_;
    QMetaObject::Connection editorConnection_;
};

} // namespace Kavrello
