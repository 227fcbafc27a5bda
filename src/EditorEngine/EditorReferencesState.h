#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorDocumentDescriptor.h"
#include "EditorDomain/EditorLocation.h"

#include <QHash>
#include <QList>
#include <QString>

namespace EditorEngine {

// One line of a reference's excerpt.
struct EditorReferencePreviewLine {
    qint64 lineNumber = 1;
    QString text; // without its line break
    bool isReferenceLine = false;

    qint64 id() const { return lineNumber; }
    bool operator==(const EditorReferencePreviewLine&) const = default;
};

// The excerpt of a document around one reference: its lines and up to three lines of context on
// each side.
struct EditorReferencePreview {
    QString locationID;
    EditorDomain::EditorDocumentDescriptor document;
    QList<EditorReferencePreviewLine> lines;

    // The lines from three before the range's first line to three after its last, within the text.
    static EditorReferencePreview build(const EditorDomain::EditorReferenceLocation& location, const TextBuffer& buffer);

    // The first reference line's text (else the first line's), trimmed; empty without lines.
    QString summaryText() const;

    bool operator==(const EditorReferencePreview&) const = default;
};

// The references panel: open or not, loading or not, its title, the locations found and an
// excerpt for each (keyed by EditorReferenceLocation::id()).
struct EditorReferencesState {
    bool isOpen = false;
    bool isLoading = false;
    QString title = QStringLiteral("References");
    QList<EditorDomain::EditorReferenceLocation> locations;
    QHash<QString, EditorReferencePreview> previews;

    // Closed, titled "References", empty.
    static EditorReferencesState closed() { return EditorReferencesState {}; }

    void beginLoading(const QString& newTitle);
    void present(const QString& newTitle, const QList<EditorDomain::EditorReferenceLocation>& newLocations,
        const QHash<QString, EditorReferencePreview>& newPreviews);
    void close() { *this = closed(); }

    bool operator==(const EditorReferencesState&) const = default;
};

} // namespace EditorEngine
