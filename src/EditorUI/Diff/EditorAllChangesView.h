#pragma once

#include "EditorUI/Diff/AllChangesController.h"

#include "EditorDomain/EditorComparisonBundle.h"
#include "EditorDomain/EditorDiffViewMode.h"
#include "EditorDomain/EditorSectionReveal.h"
#include "EditorEngine/Themes/EditorThemeMode.h"

#include "Shell/DeferredFocus.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPropertyAnimation;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace EditorUI {

class DiffFileWriteBack;
class DiffKeptEdits;

// Every file of a bundle as a section of one scrolling list: a header pinned while its section
// scrolls, above the file's own diff, side by side or unified, made only as its section nears the
// view. A toolbar searches the new side of all files and steps through the matches and inserted
// lines, each step scrolling to the file and putting its diff's caret on the line. Main thread.
class EditorAllChangesView final : public QWidget {
    Q_OBJECT
public:
    static constexpr int lineHeight = 18;

    EditorAllChangesView(const EditorDomain::EditorComparisonBundle& bundle, EditorEngine::EditorThemeMode themeMode,
        const std::optional<QString>& themeSelectionRaw, EditorDomain::EditorDiffViewMode viewMode, QWidget* parent = nullptr);
    ~EditorAllChangesView() override;

    AllChangesController& controller() const { return *controller_; }
    QLineEdit* searchField() const { return search_; }
    QScrollArea* list() const { return list_; }
    // The toolbar's trailing end, for a host's own buttons.
    QHBoxLayout* toolbarEnd() const { return toolbarEnd_; }
    // The embedded diff of a document's section, once it was made.
    QWidget* sectionDiff(const QString& docID) const;
    int sectionTop(const QString& docID) const;

    // Reads the bundle again when its title, number of documents or hunks changed.
    void setBundle(const EditorDomain::EditorComparisonBundle& bundle);
    // Scrolls the section of the document named by the path to the top.
    void revealSection(const EditorDomain::EditorSectionReveal& reveal);
    // Every diff made so far and every one made later take the theme.
    void setThemeSelectionRaw(const std::optional<QString>& raw);
    // The write-backs of the sections' diffs made so far.
    QList<DiffFileWriteBack*> writeBacks() const;
    // A section's edit not written because its file changed on disk is kept by `keeper` (which
    // takes those kept so far by the list's own), under the file's path as the section names it.
    void setKeptEdits(std::shared_ptr<DiffKeptEdits> keeper);

    // The list takes the keyboard at its first show only as `keyboard` allows (noted when it was
    // asked for); without one, whenever nothing in the view has had it.
    void setFirstShowKeyboard(const Shell::DeferredFocus& keyboard) { firstShowKeyboard_ = keyboard; }

    // The embedded diff's height: its projection's rows, the longer side's when side by side.
    static int sectionHeight(const EditorDomain::EditorComparisonDocument& document, EditorDomain::EditorDiffViewMode viewMode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Section {
        QString docID;
        // Where the section lies in the list, known before the list is laid out.
        int top = 0;
        int height = 0;
        QWidget* widget = nullptr;
        QWidget* body = nullptr;
        QPointer<QWidget> diff;
        QString name;
        QString path;
        QString sides;
    };
    void rebuildSections();
    static DiffFileWriteBack* sectionWriteBack(QWidget* diff);
    void makeVisibleDiffs();
    void updatePinnedHeader();
    void scrollToSection(qsizetype index, int milliseconds);
    void followReveal();
    void refresh();
    QWidget* makeHeader(const Section& section, QWidget* parent) const;
    qsizetype sectionIndex(const QString& docID) const;

    EditorDomain::EditorComparisonBundle bundle_;
    QString bundleSignature_;
    EditorEngine::EditorThemeMode themeMode_;
    std::optional<QString> themeSelectionRaw_;
    EditorDomain::EditorDiffViewMode viewMode_;
    AllChangesController* controller_ = nullptr;
    QLineEdit* search_ = nullptr;
    QLabel* matchCount_ = nullptr;
    QList<QWidget*> searchControls_;
    QHBoxLayout* toolbarEnd_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* sectionsLayout_ = nullptr;
    QWidget* pinned_ = nullptr;
    qsizetype pinnedIndex_ = -1;
    QPropertyAnimation* scrollAnimation_ = nullptr;
    std::vector<Section> sections_;
    QHash<QString, QLabel*> markers_;
    bool shown_ = false;
    std::optional<Shell::DeferredFocus> firstShowKeyboard_;
    std::shared_ptr<DiffKeptEdits> keeper_;
};

} // namespace EditorUI
