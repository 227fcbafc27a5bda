#pragma once

#include "EditorUI/TextView/EditorTextView.h"
#include "EditorUI/TextView/EditorTokenizationController.h"

#include "EditorEngine/EditorTextDocument.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace EditorUI {

// A code view without an editor coordinator: a text with a language id and a theme, shown in an
// EditorTextView, coloured by its own tokenization. The user may edit it; the edits stay in the
// view (nothing is written back). `updateView` takes the host's current inputs: a text different
// from the one shown last replaces the document, the same text keeps what the user typed; the
// theme is applied every time. Edits are tokenized with the language id it was created with.
// Main thread.
class EditorTextViewRepresentable final : public QWidget {
    Q_OBJECT
public:
    EditorTextViewRepresentable(const QString& text, const QString& languageID, EditorEngine::EditorThemeRef theme, QWidget* parent = nullptr);
    ~EditorTextViewRepresentable() override;

    // The host's current inputs, applied as described above.
    void updateView(const QString& text, const QString& languageID, EditorEngine::EditorThemeRef theme);

    EditorTextView* textView() const { return textView_; }
    const std::optional<QString>& appliedText() const { return appliedText_; }
    const EditorTokenizationController& tokenization() const { return tokenization_; }

private:
    void scheduleTokenization(const QString& languageID);

    EditorTextView* textView_ = nullptr;
    std::shared_ptr<EditorEngine::EditorTextDocument> document_;
    std::optional<QString> appliedText_;
    EditorTokenizationController tokenization_;
};

} // namespace EditorUI
