#pragma once

#include "EditorEngine/FoldingRange.h"
#include "EditorEngine/Themes/EditorLineLayoutMode.h"
#include "EditorEngine/Themes/EditorTheme.h"

#include "EditorDomain/EditorLanguageIdentifier.h"

#include <QList>
#include <QString>

namespace EditorUI {

// What a text surface was styled with: a change of any field but the widths restyles it (fonts,
// colours, attributes, folds); a width alone only lays the text out again.
struct BasicEditorTextRenderConfiguration {
    EditorEngine::EditorLineLayoutMode mode = EditorEngine::EditorLineLayoutMode::horizontalScroll;
    EditorDomain::EditorLanguageIdentifier language = EditorDomain::EditorLanguageIdentifier::plaintext;
    double textWidth = 1;
    double textContainerWidth = 1;
    QList<EditorEngine::FoldingRange> foldedRanges;
    QString themeIdentifier;

    bool operator==(const BasicEditorTextRenderConfiguration& other) const
    {
        return mode == other.mode && language == other.language && foldedRanges == other.foldedRanges && themeIdentifier == other.themeIdentifier;
    }

    // The theme's type and its background, text and gutter colours: "Type|r,g,b,a|r,g,b,a|r,g,b,a".
    static QString themeIdentifierOf(const EditorEngine::EditorTheme& theme);
};

} // namespace EditorUI
