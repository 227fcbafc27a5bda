#pragma once

#include "EditorUI/Model/EditorCompletionSourceStatus.h"
#include "EditorUI/Views/BasicEditorChip.h"

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include <QWidget>

#include <functional>

namespace EditorUI {

// The status strip under an editor's text: line count, language and problem counts at the left,
// where completions come from at the right. A click on the problems chip reports itself. Where
// the chips do not fit, the completion chip goes first, then the language chip; those left
// shorten their texts with an ellipsis.
class BasicEditorBottomBar final : public QWidget {
    Q_OBJECT
public:
    struct Content {
        qint64 lineCount = 1;
        EditorDomain::EditorLanguageIdentifier language {};
        EditorCompletionSourceStatus completionStatus;
        qint64 errorCount = 0;
        qint64 warningCount = 0;
        EditorEngine::EditorThemeRef theme;
    };

    explicit BasicEditorBottomBar(QWidget* parent = nullptr);

    void setContent(const Content& content);
    std::function<void()> onShowDiagnostics;

    BasicEditorChip* lineCountChip() const { return lineCount_; }
    BasicEditorChip* languageChip() const { return language_; }
    BasicEditorChip* problemsChip() const { return problems_; }
    BasicEditorChip* completionChip() const { return completion_; }

    static QString languageName(EditorDomain::EditorLanguageIdentifier language);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Shows the chips that fit the width, in their order of importance.
    void fitChips();

    BasicEditorChip* lineCount_ = nullptr;
    BasicEditorChip* language_ = nullptr;
    BasicEditorChip* problems_ = nullptr;
    BasicEditorChip* completion_ = nullptr;
    QColor background_;
    QColor hairline_;
};

} // namespace EditorUI
