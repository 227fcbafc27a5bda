#pragma once

#include "EditorUI/Diff/DiffFileWriteBack.h"
#include "EditorUI/Diff/DiffKeptEdits.h"
#include "EditorUI/Model/DiffViewStateStore.h"

#include "EditorEngine/MultibufferTextStore.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "EditorDomain/EditorComparisonDocument.h"
#include "EditorDomain/MultibufferModel.h"

#include <QObject>

class QTimer;

#include <QSet>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace EditorUI {

class EditorCoordinator;

// Every changed file of a bundle in one scrolling editor: each file's projection in turn under
// its header row, built off the main thread, with per-file gutter numbers, the file under the
// caret, search, stepping through changes and matches and gaps that expand on demand. The
// editable buffer routes each edit to its file and writes edited files back after a quiet
// period, each with its own final line break, and only over the text the buffer was built from
// or last wrote. Main thread.
class MultibufferEditorModel final : public QObject {
    Q_OBJECT
public:
    struct FileState {
        QString fileID;
        QString display;
        std::optional<QString> path; // the file on disk edits are written to
        qint64 charStart = 0;
        qint64 charLength = 0;
        qint64 lineOffset = 0;
        qint64 lineCount = 0;
        std::vector<EditorDomain::HalfOpenRange> collapsedFolds; // the file's own line numbers
        std::vector<EditorDomain::EditorLineDecoration> decorations;
        std::vector<EditorDomain::EditorDeletionBlock> deletionBlocks;
        // The comparison the file came from (an empty one when none matched); owned by the model.
        const EditorDomain::EditorComparisonDocument* document = nullptr;
        qint64 added = 0;
        qint64 removed = 0;
        QString note;
        bool opensDiff = false; // collapsed for its size; its header opens its own diff
    };
    struct Match {
        qint64 line = 1;
        qint64 columnStart = 1;
        qint64 columnEnd = 1;
        bool operator==(const Match&) const = default;
    };

    MultibufferEditorModel(const std::vector<EditorDomain::EditorComparisonDocument>& documents, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, bool editable, bool reversed, bool showsDeletionBlockText,
        std::shared_ptr<DiffViewStateStore> stateStore, const std::optional<QString>& stateKey, QObject* parent = nullptr);
    ~MultibufferEditorModel() override;

    EditorCoordinator& coordinator() const { return *coordinator_; }
    bool isEditable() const { return editable_; }
    bool isEmpty() const { return isEmpty_; }
    const std::vector<FileState>& files() const { return files_; }
    qint64 fileCount() const { return qint64(files_.size()); }
    qint64 changeCount() const { return qint64(changeLines_.size()); }
    qint64 matchCount() const { return qint64(matches_.size()); }
    qint64 collapsedCount() const;
    const QString& activeFile() const { return activeFile_; }
    double scrollY() const { return scrollY_; }
    const QString& stickyHeader() const { return stickyHeader_; }
    const QString& searchText() const { return searchText_; }
    const std::vector<Match>& matches() const { return matches_; }
    qint64 changeCursor() const { return changeCursor_; }
    qint64 matchCursor() const { return matchCursor_; }
    qint64 textLength() const;
    // How many builds were started and applied (a repeated load starts none).
    int buildCount() const { return buildCount_; }
    // A load's build has not been applied yet.
    bool isBuilding() const { return loadedSignature_ != appliedSignature_; }

    using Documents = std::shared_ptr<const std::vector<EditorDomain::EditorComparisonDocument>>;
    // Builds the buffer of these documents, unless they have the last load's ids and hunk counts.
    // The shared documents go to the build without a copy.
    void load(Documents documents);
    void load(const std::vector<EditorDomain::EditorComparisonDocument>& documents);
    // Builds these documents even when they have the last load's ids and hunk counts.
    void reload(const std::vector<EditorDomain::EditorComparisonDocument>& documents);
    void reload(Documents documents);
    // The files whose text on disk is no longer what the buffer shows or last wrote.
    QStringList filesChangedOnDisk() const;
    // The documents again, each editable file's new side read from disk now and compared with
    // its old side; a document that does not hold its whole file, or whose file cannot be read,
    // stays as it is.
    static std::vector<EditorDomain::EditorComparisonDocument> rereadFromDisk(const std::vector<EditorDomain::EditorComparisonDocument>& documents);
    // Whether the comparison holds both whole files (one hunk from the first line).
    static bool holdsWholeFiles(const EditorDomain::EditorComparisonDocument& document);
    void setSearchText(const QString& text);
    void moveMatch(int step);
    void moveChange(int step);
    // The file a path names: its fileID, its header's name or either side's document.
    std::optional<qsizetype> fileIndex(const QString& path) const;
    // Scrolls the file's first line to the top, under its header, with the caret on it; false
    // when no file of the buffer has the path.
    bool revealFile(const QString& path);
    void expandGapAtLine(qint64 line);
    void expandFoldAtLine(qint64 line);
    void expandFold(qint64 globalIndex);
    void expandFoldContainingLine(qint64 line);
    // The file's current text as it will be written: the buffer's lines and the file's own final
    // line break.
    std::optional<QString> fileText(qsizetype index) const;
    // The write-back of a file edited so far; none before its first edit.
    DiffFileWriteBack* writeBack(qsizetype index) const;
    // Files whose edit did not reach the disk, with why.
    QStringList writeProblems() const;
    // The write-backs of the files edited so far.
    QList<DiffFileWriteBack*> writeBacks() const;

    // What the user typed into a file that changed on disk meanwhile, as the file would have held
    // it: not written, and kept until the user writes it over the disk or lets it go. Kept by the
    // model's own keeper, or by one shared with the views of a workbench, which outlives them.
    using KeptEdit = DiffKeptEdits::Edit;
    // The kept edits of this buffer's files.
    std::vector<KeptEdit> keptEdits() const;
    // The newest text of a file replaces the one kept before it.
    void keepAside(KeptEdit edit);
    // Edits are kept from now on by `keeper`, which takes the ones kept so far.
    void setKeptEdits(std::shared_ptr<DiffKeptEdits> keeper);
    const std::shared_ptr<DiffKeptEdits>& keeper() const { return keeper_; }
    // Writes every kept edit over its file, at the user's word; `then` runs once the writes are
    // done. An edit that cannot be written stays kept, with why among the write problems.
    void writeKeptEdits(std::function<void()> then);
    void discardKeptEdits();

    // Above this many lines only the files in view are coloured.
    static constexpr qint64 wholeBufferColouringLimit = 4000;
    // Colours the buffer now: each file in its own language, off the main thread; the result
    // replaces the editor's tokens unless a later pass started meanwhile.
    void retokenize();
    // A colouring pass once scrolling or typing has paused.
    void scheduleRetokenize();
    // Colouring passes started so far.
    qint64 tokenizeGeneration() const { return tokenizeGeneration_; }

    // Told the overall index of each stretch the user expands (to mirror it in another model).
    std::function<void(qint64)> onExpandedFoldIndex;

Q_SIGNALS:
    void changed();
    // A click on the header of a file collapsed for its size asks for the file's own diff.
    void fileDiffRequested(const QString& path);
    // An edit was kept aside because its file changed on disk: the buffer should show the disk.
    void editsKeptAside();
    // A file's edit did or did not reach the disk.
    void writeProblemsChanged();

private:
    struct Positions {
        qint64 start = 0;
        qint64 length = 0;
        qint64 lineOffset = 0;
        qint64 lineCount = 0;
    };
    Positions positions(qsizetype index) const;
    // What a build makes off the main thread: the buffer's parts and its texts, ready to show.
    struct Build {
        EditorDomain::MultibufferModel model;
        EditorEngine::TextBuffer text;
        std::shared_ptr<EditorEngine::MultibufferTextStore> store;
        Documents documents;
    };
    void apply(Build build);
    void rebuildWidgetRows();
    void rebuildDecorations();
    void recomputeMatches();
    void followCoordinator();
    void handleAppliedEdit(const EditorDomain::TextChange& change);
    void markEdited(qsizetype index);
    // The edited files' change colours and counts, from their text now against their old side.
    void recolourEdited();
    std::optional<qint64> gutterLineNumber(qint64 line) const;
    struct TokenRequest {
        QString languageID;
        qint64 lineOffset = 0;
        EditorEngine::TextBuffer text;
        QString fileID;
    };
    std::optional<TokenRequest> tokenRequest(qsizetype index) const;

    std::unique_ptr<EditorCoordinator> coordinator_;
    bool editable_ = false;
    bool reversed_ = false;
    std::shared_ptr<DiffViewStateStore> stateStore_;
    std::optional<QString> stateKey_;
    std::optional<EditorDomain::EditorViewState> savedViewState_;
    bool didSeedViewState_ = false;
    bool isEmpty_ = true;
    std::vector<FileState> files_;
    std::shared_ptr<EditorEngine::MultibufferTextStore> store_;
    std::vector<qint64> changeLines_;
    qint64 changeCursor_ = -1;
    std::vector<Match> matches_;
    qint64 matchCursor_ = -1;
    QString searchText_;
    QString activeFile_;
    double scrollY_ = 0;
    QString stickyHeader_;
    std::optional<QString> loadedSignature_;
    std::optional<QString> appliedSignature_;
    int buildCount_ = 0;
    // Per file, made at its first edit: the write-back and the line break the file ends with.
    struct Writer {
        std::unique_ptr<DiffFileWriteBack> writeBack;
        QString finalBreak;
        DiffFileWriteBack::LineForm form;
        // The file changed on disk before its first edit: each edit is kept aside, not written.
        bool keepsAside = false;
        bool byteOrderMark = false;
    };
    std::vector<std::unique_ptr<Writer>> writers_;
    std::vector<QString> builtTexts_;
    // Files edited since their colours were last worked out; and the comparisons of their edited
    // text, which those files now point at (kept until the next build).
    QSet<qsizetype> uncoloured_;
    std::deque<EditorDomain::EditorComparisonDocument> editedDocuments_;
    QTimer* recolourTimer_ = nullptr;
    // The documents of the applied build, which the files point into.
    Documents documents_;
    QStringList refusals_;
    std::shared_ptr<DiffKeptEdits> keeper_;
    QStringList keptWriteFailures_;
    // The paths of the buffer's files that can be written.
    QStringList writablePaths() const;
    qint64 tokenizeGeneration_ = 0;
    QTimer* retokenizeTimer_ = nullptr;
    std::optional<std::pair<qint64, qint64>> visibleLineRange_;
};

} // namespace EditorUI
