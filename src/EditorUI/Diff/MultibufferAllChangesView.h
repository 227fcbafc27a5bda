#pragma once

#include "EditorUI/Diff/EditorAllChangesView.h"
#include "EditorUI/Diff/MultibufferEditorModel.h"

#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorDiffViewMode.h"
#include "EditorDomain/EditorSectionReveal.h"

#include "Shell/DeferredFocus.h"

#include <QPointer>
#include <QWidget>

namespace FileSystemInfrastructure {
class FileChangeWatcher;
}

class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace EditorUI {

class ZirkoTextEditor;

// Every changed file of a bundle in one editor, with a toolbar to search the buffer and step
// through its matches and changes; unified, or the old side of every file beside the new side,
// scrolled together. Says under the editor which edited files could not be written. Main thread.
class MultibufferAllChangesView final : public QWidget {
    Q_OBJECT
public:
    // Opens one file's own comparison, for a file the one buffer shows collapsed.
    using OpenComparison = std::function<void(const EditorDomain::EditorComparisonDocument&)>;

    MultibufferAllChangesView(const EditorDomain::EditorComparisonBundle& bundle, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, EditorDomain::EditorDiffViewMode viewMode, std::shared_ptr<DiffViewStateStore> stateStore,
        const std::optional<QString>& stateKey, OpenComparison openComparison, QWidget* parent = nullptr);
    ~MultibufferAllChangesView() override;

    MultibufferEditorModel& model() const { return *model_; }
    MultibufferEditorModel& baseModel() const { return *baseModel_; }
    ZirkoTextEditor* editor() const { return editor_; }
    ZirkoTextEditor* baseEditor() const { return baseEditor_; }
    QLineEdit* searchField() const { return search_; }

    // Asks the review's source for it again (git, for a repository's changes): true when one will
    // come through `setBundle`.
    using ReloadBundle = std::function<bool()>;
    void setReloader(ReloadBundle reloader) { reloader_ = std::move(reloader); }
    // Edits the disk refused are kept from now on by `keeper`, shared with the host.
    void setKeptEdits(std::shared_ptr<DiffKeptEdits> keeper);

    // A file changed on disk since it was loaded is named under the editor with a Reload button,
    // which builds the review again as its source shows it now (as git does), else from the files
    // as they are on disk now. An edit to a file that changed
    // on disk is not written: the review shows the file as the disk has it, and keeps the edit
    // until the user writes it over the disk (Write Mine) or lets it go (Discard Mine).
    // A new bundle is built only when what it holds differs from the last one given. A bundle
    // still loading (no documents yet) leaves the files shown until its documents come.
    void setBundle(const EditorDomain::EditorComparisonBundle& bundle);
    // Brings one file's changes into view, once the buffer holding it is built.
    void revealSection(const EditorDomain::EditorSectionReveal& reveal);
    void setViewMode(EditorDomain::EditorDiffViewMode mode);
    // Both editors and the list's diffs take the theme at once.
    void setThemeSelectionRaw(const std::optional<QString>& raw);
    EditorDomain::EditorDiffViewMode viewMode() const { return viewMode_; }
    void focusSearch();
    // Shows each file's diff in a list of sections instead of the one buffer; kept per review.
    void setShowsList(bool shows);
    bool showsList() const;
    EditorAllChangesView* listView() const { return list_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void refresh();
    void syncScroll(EditorCoordinator& target, QPointF offset);
    void followReveal();
    // Rebuilds the review from the files as they are on disk now, once the edits waiting to be
    // written have landed; `asksSource`: asks the review's source first (Reload), which answers
    // through `setBundle`.
    void reloadFromDisk(bool asksSource = false);
    void rebuildFromDisk();
    void whenWritesLanded(std::function<void()> then);
    // `keyboard`: where it was when the page was asked for.
    void showPage(bool shows, const Shell::DeferredFocus& keyboard);
    void watchFiles();
    void checkDisk();
    void openFileDiff(const QString& path);

    std::shared_ptr<const EditorDomain::EditorComparisonBundle> bundle_;
    QString reloadKey_;
    EditorDomain::EditorDiffViewMode viewMode_;
    EditorEngine::EditorThemeMode themeMode_;
    std::optional<QString> themeSelectionRaw_;
    std::shared_ptr<DiffViewStateStore> stateStore_;
    std::optional<QString> stateKey_;
    OpenComparison openComparison_;
    ReloadBundle reloader_;
    // A reload was asked of the source: its bundle is built even when it holds what is shown.
    bool awaitingSource_ = false;
    QStackedLayout* pages_ = nullptr;
    QWidget* bufferPage_ = nullptr;
    QPointer<EditorAllChangesView> list_;
    MultibufferEditorModel* model_ = nullptr;
    MultibufferEditorModel* baseModel_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* matchCount_ = nullptr;
    QToolButton* previousMatch_ = nullptr;
    QToolButton* nextMatch_ = nullptr;
    QToolButton* clearSearch_ = nullptr;
    QStackedLayout* content_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* editors_ = nullptr;
    ZirkoTextEditor* editor_ = nullptr;
    ZirkoTextEditor* baseEditor_ = nullptr;
    QWidget* baseColumn_ = nullptr;
    QLabel* problems_ = nullptr;
    QWidget* noticeRow_ = nullptr;
    QToolButton* reload_ = nullptr;
    QToolButton* writeMine_ = nullptr;
    QToolButton* discardMine_ = nullptr;
    bool reloading_ = false;
    // The page last asked for, and which request that was.
    bool wantsList_ = false;
    int pageRequest_ = 0;
    // Files changed on disk since the review was built, by someone other than the review.
    QStringList changedOnDisk_;
    std::unique_ptr<FileSystemInfrastructure::FileChangeWatcher> watcher_;
    int watchedBuild_ = -1;
    QHash<QString, QLabel*> markers_;
    bool syncing_ = false;
    bool loading_ = false;
    std::optional<QString> pendingReveal_;
};

} // namespace EditorUI
