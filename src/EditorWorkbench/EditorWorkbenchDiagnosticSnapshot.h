#pragma once

#include <QColor>
#include <QString>

namespace EditorWorkbench {

// The active area's editor summed up for the automation probes: the active tab and its
// document, its editor's references, completion and definitions, the theme in force with a
// light-or-dark judgement of its background, and the comparison the tab shows.
struct EditorWorkbenchDiagnosticSnapshot {
    QString activeTabTitle = QStringLiteral("none");
    int openTabCount = 0;
    qint64 activeDocumentByteCount = 0;
    qint64 activeDocumentLineCount = 0;
    QString referencesTitle = QStringLiteral("none");
    int referencesCount = 0;
    bool referencesIsOpen = false;
    bool referencesIsLoading = false;
    QString completionSource = QStringLiteral("none");
    bool completionIsOpen = false;
    int completionItemCount = 0;
    int definitionCount = 0;
    QString themeModeRawValue = QStringLiteral("none");
    QString effectivePaletteKindRawValue = QStringLiteral("none");
    double editorBackgroundLuminance = -1.0;
    QString activeDiffKind = QStringLiteral("none");
    int activeDiffFileCount = 0;
    qint64 activeDiffRowCount = 0;
    bool activeDiffIsBinary = false;
    QString activeDiffFile = QStringLiteral("none");

    bool operator==(const EditorWorkbenchDiagnosticSnapshot&) const = default;

    // The window without an active workbench.
    static EditorWorkbenchDiagnosticSnapshot empty() { return {}; }
    // Rec. 709 weights over the colour's device RGB components, without a gamma step; -1 when
    // the colour is invalid.
    static double luminance(const QColor& color);
    // "dark" below 0.5, "light" from it, "none" for a negative or undefined luminance.
    static QString paletteKind(double luminance);
};

} // namespace EditorWorkbench
