#pragma once

#include "EditorWorkbench/EditorWorkbenchLanguageServerReadiness.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace EditorUI {
class BasicEditorContent;
class EditorTextView;
}

namespace EditorWorkbench {

class EditorWorkbenchStore;

// The small floating notice at the bottom of an area's editor that says why the language server
// of the active file is not (fully) working, with the one action that fits: run the remedy of an
// issue, retry a server that is not running, or dismiss the notice (per file and issue, for as
// long as the banner lives). It follows the active tab and the published readiness.
//
// It sits at the bottom of the active file's text, above that editor's references and problems
// panels, steps aside while the completion list would lie under it, and tells the text what it
// covers so that jumps and the caret stay clear of it.
class KavrelloLSPReadinessBanner final : public QWidget {
    Q_OBJECT
public:
    enum class Tint { secondary, orange, red };

    struct Presentation {
        QString icon;
        Tint tint = Tint::secondary;
        QString title;
        std::optional<QString> detail;
        std::optional<LSPDomain::LanguageServerReadinessIssue> issue;
        bool isRemediating = false;
        bool isRetry = false;
        std::optional<QString> dismissKey;
        bool operator==(const Presentation&) const = default;
    };

    // Placed over `parent`, at the bottom centre of it.
    KavrelloLSPReadinessBanner(EditorWorkbenchStore& store, QWidget* parent);

    static std::optional<Presentation> presentation(const EditorWorkbenchLanguageServerReadiness& readiness, const QSet<QString>& dismissedKeys);
    std::optional<EditorWorkbenchLanguageServerReadiness> activeReadiness() const;
    std::optional<Presentation> currentPresentation() const { return shown_; }

    QLabel* iconLabel() const { return icon_; }
    QLabel* titleLabel() const { return title_; }
    QPushButton* actionButton() const { return action_; }
    QToolButton* dismissButton() const { return dismiss_; }
    QProgressBar* progressIndicator() const { return progress_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void place();
    void runAction();
    // The editor showing the active file, followed for where its text and completion list are.
    EditorUI::BasicEditorContent* activeContent() const;
    void follow(EditorUI::BasicEditorContent* content);
    void setCoveredText(EditorUI::EditorTextView* text, double height);

    QPointer<EditorWorkbenchStore> store_;
    QSet<QString> dismissedKeys_;
    std::optional<Presentation> shown_;
    std::optional<QUrl> shownFile_;
    // Held as objects: their events still arrive while the editor is being destroyed, when
    // it is no longer the editor it was.
    QPointer<QObject> followed_;
    QPointer<QWidget> followedArea_;
    QPointer<QWidget> followedPopup_;
    QPointer<QObject> coveredText_;
    bool placing_ = false;
    QLabel* icon_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* title_ = nullptr;
    QPushButton* action_ = nullptr;
    QToolButton* dismiss_ = nullptr;
};

} // namespace EditorWorkbench
