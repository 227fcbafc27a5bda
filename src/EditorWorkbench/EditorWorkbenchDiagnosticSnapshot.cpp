/*
 * Sums up the store's current state in one flat value: first what holds for the window, then the
 * active tab's editor, then the comparison shown in that tab. A source that is absent leaves its
 * fields at their defaults, so "none", 0 or -1 stands for "nothing there". Without an active tab,
 * the tab count and the theme mode are the fields filled in.
 */
#include "EditorWorkbench/EditorWorkbenchDiagnosticSnapshot.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "EditorUI/Model/EditorCoordinator.h"

#include <cmath>

namespace EditorWorkbench {

double EditorWorkbenchDiagnosticSnapshot::luminance(const QColor& color)
{
    // -1 cannot come out of the weighted sum of an ordinary colour, and paletteKind turns it into
    // "none".
    if (!color.isValid())
        return -1.0;
    const QColor rgb = color.toRgb();
    // The weights add up to 1: white gives 1.0, black 0, and pure green 0.7152, which counts as
    // light.
    return 0.2126 * rgb.redF() + 0.7152 * rgb.greenF() + 0.0722 * rgb.blueF();
}

QString EditorWorkbenchDiagnosticSnapshot::paletteKind(double luminance)
{
    // NaN needs its own test: both comparisons with it are false, so it would otherwise end up as
    // "light".
    if (std::isnan(luminance) || luminance < 0)
        return QStringLiteral("none");
    return luminance < 0.5 ? QStringLiteral("dark") : QStringLiteral("light");
}

namespace {
QString fileText(const EditorDomain::EditorComparisonDocument& document)
{
    // The title stands in when the document has no preferred ID.
    if (const auto id = document.preferredDocumentID())
        return id->rawValue;
    return document.title;
}

QString completionLabel(const EditorUI::EditorCompletionSourceStatus& status)
{
    using Kind = EditorUI::EditorCompletionSourceStatus::Kind;
    switch (status.kind) {
    case Kind::staticProvider:
        return QStringLiteral("static:") + status.name;
    case Kind::languageServer:
        return QStringLiteral("languageServer:%1:%2").arg(status.name, status.isConnected ? QStringLiteral("connected") : QStringLiteral("disconnected"));
    case Kind::disabled:
        break;
    }
    return QStringLiteral("disabled");
}
} // namespace

EditorWorkbenchDiagnosticSnapshot EditorWorkbenchStore::diagnosticSnapshot() const
{
    EditorWorkbenchDiagnosticSnapshot snapshot;
    for (const auto& group : windowState_.groups)
        snapshot.openTabCount += int(group.tabs.size());
    // Holds until the active tab's editor, if there is one, replaces it with its own selection
    // further down.
    snapshot.themeModeRawValue = themeSelectionRaw_;
    const auto tab = activeTab();
    if (!tab)
        return snapshot;
    snapshot.activeTabTitle = tab->title;
    if (const EditorUI::EditorCoordinator* editor = existingCoordinator(tab->bufferID)) {
        snapshot.activeDocumentByteCount = editor->buffer().utf8Length();
        snapshot.activeDocumentLineCount = editor->buffer().lineCount();
        const auto& references = editor->referencesState();
        snapshot.referencesTitle = references.title;
        snapshot.referencesCount = int(references.locations.size());
        snapshot.referencesIsOpen = references.isOpen;
        snapshot.referencesIsLoading = references.isLoading;
        snapshot.completionSource = completionLabel(editor->completionSourceStatus());
        snapshot.completionIsOpen = editor->completionState().isActive();
        snapshot.completionItemCount = int(editor->completionState().filteredItems().size());
        snapshot.definitionCount = int(editor->definitionLocations().size());
        snapshot.themeModeRawValue = editor->themeSelectionRaw();
        if (editor->theme())
            snapshot.editorBackgroundLuminance = EditorWorkbenchDiagnosticSnapshot::luminance(editor->theme()->editorBackground());
        // Outside the theme test on purpose of the default: without a theme the luminance is still
        // -1 and the kind becomes "none".
        snapshot.effectivePaletteKindRawValue = EditorWorkbenchDiagnosticSnapshot::paletteKind(snapshot.editorBackgroundLuminance);
    }
    // Bundles are looked up first, so a tab found in both maps is reported as "allChanges".
    if (const auto bundle = comparisonBundles_.constFind(tab->bufferID); bundle != comparisonBundles_.constEnd()) {
        snapshot.activeDiffKind = QStringLiteral("allChanges");
        snapshot.activeDiffFileCount = int(bundle->documents.size());
        // An empty bundle starts as false, since "all of none" would otherwise count as binary.
        // One text document among binary ones also makes it false.
        bool allBinary = !bundle->documents.empty();
        for (const auto& document : bundle->documents) {
            snapshot.activeDiffRowCount += document.alignedRowCount();
            allBinary = allBinary && document.isBinary;
        }
        snapshot.activeDiffIsBinary = allBinary;
        // A bundle is named after its first document; front() needs the list to be non-empty.
        if (!bundle->documents.empty())
            snapshot.activeDiffFile = fileText(bundle->documents.front());
    } else if (const auto document = comparisonDocuments_.constFind(tab->bufferID); document != comparisonDocuments_.constEnd()) {
        snapshot.activeDiffKind = QStringLiteral("single");
        snapshot.activeDiffFileCount = 1;
        snapshot.activeDiffRowCount = document->alignedRowCount();
        snapshot.activeDiffIsBinary = document->isBinary;
        snapshot.activeDiffFile = fileText(*document);
    }
    return snapshot;
}

} // namespace EditorWorkbench
