/*
 * Connects a text view to a tokenization controller. Construction, edits and a replaced document
 * all end in scheduleTokenization, and finished tokens come back through onTokens to the view.
 * appliedText_ holds the host's last text, not what the user typed, and it alone decides whether
 * updateView replaces the document.
 */
#include "EditorUI/TextView/EditorTextViewRepresentable.h"

#include <QVBoxLayout>

namespace EditorUI {

using namespace EditorEngine;

EditorTextViewRepresentable::EditorTextViewRepresentable(const QString& text, const QString& languageID, EditorThemeRef theme, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    document_ = std::make_shared<EditorTextDocument>(text);
    textView_ = new EditorTextView(document_, std::move(theme), this);
    layout->addWidget(textView_);
    setFocusProxy(textView_);

    const QPointer<EditorTextView> view(textView_);
    tokenization_.onTokens = [view](const QList<EditorDomain::EditorSyntaxToken>& tokens) {
        if (view)
            view->applyTokens(tokens);
    };
    // Edits are tokenized with the language the view was made for.
    const QPointer<EditorTextViewRepresentable> self(this);
    textView_->onEdit = [self, languageID](const EditorDomain::TextChange&, const EditorDomain::Utf16Range&, const EditorDomain::EditorSelection&) {
        if (self)
            self->scheduleTokenization(languageID);
    };
    appliedText_ = text;
    scheduleTokenization(languageID);
    // Takes the keys once it is in a window.
    QMetaObject::invokeMethod(
        this,
        [view] {
            if (view && view->isVisible())
                view->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

EditorTextViewRepresentable::~EditorTextViewRepresentable() = default;

void EditorTextViewRepresentable::updateView(const QString& text, const QString& languageID, EditorThemeRef theme)
{
    // Compared with the host's last text, not with the document. After "a" was applied and the
    // user typed "ab", another "a" keeps the "ab", while a "b" builds a new document and drops it.
    if (!appliedText_ || *appliedText_ != text) {
        document_ = std::make_shared<EditorTextDocument>(text);
        appliedText_ = text;
        textView_->setDocument(document_);
        scheduleTokenization(languageID);
    }
    textView_->applyTheme(std::move(theme));
}

void EditorTextViewRepresentable::scheduleTokenization(const QString& languageID)
{
    if (!document_)
        return;
    // The whole text, as it is now.
    EditorEngine::SyntaxTokenRequest request;
    request.languageID = languageID;
    // The buffer is made here, during the call, and the lambda only hands it out later. So each
    // edit has to schedule again for its text to be tokenized.
    tokenization_.schedule(request, [buffer = document_->makeTextBuffer()] { return buffer; });
}

} // namespace EditorUI
