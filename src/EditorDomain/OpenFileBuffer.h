#pragma once

#include "EditorDomain/EditorLanguageIdentifier.h"
#include "EditorDomain/EditorSelection.h"

#include <QUrl>

#include <optional>

namespace EditorDomain {

// The text of one open file: current and saved text, an edit counter and the selection. Never
// persisted.
struct OpenFileBuffer {
    QUrl id; // the same URL as `url`
    QUrl url;
    EditorLanguageIdentifier language = EditorLanguageIdentifier::plaintext;
    QString text;
    QString savedText; // as last loaded or saved
    qint64 version = 0; // raised by one on every change of `text`
    EditorSelection selection;

    OpenFileBuffer() = default;
    OpenFileBuffer(QUrl url, EditorLanguageIdentifier language, QString text, qint64 version, EditorSelection selection)
        : id(url), url(std::move(url)), language(language), text(text), savedText(std::move(text)), version(version), selection(selection)
    {
    }

    bool isDirty() const { return text != savedText; }

    // A different text replaces the text (and the selection, when one is given) and raises the
    // version; the same text changes nothing.
    void updateText(const QString& newText, std::optional<EditorSelection> newSelection = std::nullopt)
    {
        if (newText == text)
            return;
        text = newText;
        if (newSelection)
            selection = *newSelection;
        ++version;
    }

    void markSaved() { savedText = text; }

    bool operator==(const OpenFileBuffer&) const = default;
};

} // namespace EditorDomain
