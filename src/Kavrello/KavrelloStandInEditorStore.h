#pragma once

#include "Kavrello/KavrelloStandInEditorWorkbench.h"
#include "Kavrello/Store/KavrelloEditorStoreInterface.h"

#include "EditorUI/Diff/DiffViewStateStore.h"

#include "EditorDomain/EditorDiffViewMode.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>

#include <memory>

class QWidget;

namespace EditorUI {
class EditorCoordinator;
}

namespace Kavrello {

class KavrelloStandInEditorView;

// The window's editor until the workbench takes its place: each workspace shows the last file
// opened in it, read-only, coloured, with the caret at the asked place. Files are read and
// decoded on a worker; one that cannot be shown says why in the editor's place. Main thread.
class KavrelloStandInEditorStore final : public QObject, public KavrelloEditorStoreInterface {
    Q_OBJECT
public:
    KavrelloStandInEditorStore();
    ~KavrelloStandInEditorStore() override;

    void openFileInActiveArea(const QUrl& file, const std::optional<KavrelloOrderedTextRange>& selection, bool userInitiated) override;
    void setEditorThemeSelection(const QString& rawValue) override;
    bool openComparison(const EditorDomain::EditorComparisonDocument& document) override;
    bool openComparisonBundle(const EditorDomain::EditorComparisonBundle& bundle) override;
    bool providesEditorWidget() const override { return true; }
    QWidget* makeEditorWidget(const QUuid& areaID) override;
    // The active area's file: find, go to line and navigation reach its editor.
    KavrelloEditorWorkbenchInterface* activeWorkbench() override;

    // The area's editor model; none before a file was opened there.
    EditorUI::EditorCoordinator* coordinator(const QUuid& areaID) const;
    // Why the last file asked for in the area is not shown; empty when it is.
    QString error(const QUuid& areaID) const;

    // The area's diff: one file's comparison or a review of many; none while it shows a file.
    QWidget* diffView(const QUuid& areaID) const;
    // Switches the area's diff between unified and side by side.
    void toggleDiffViewMode(const QUuid& areaID);

Q_SIGNALS:
    // A file asked for in the area is shown, or its error is.
    void fileOpened(const QUuid& areaID);
    // A comparison or review asked for in the area is shown.
    void diffOpened(const QUuid& areaID);

private:
    struct Area {
        std::unique_ptr<EditorUI::EditorCoordinator> coordinator;
        QString error;
        QPointer<KavrelloStandInEditorView> view;
        qint64 generation = 0;
        // What the area's diff shows, in which mode, and where its editors' view states stay.
        std::optional<EditorDomain::EditorComparisonDocument> comparison;
        std::optional<EditorDomain::EditorComparisonBundle> bundle;
        bool showsDiff = false;
        EditorDomain::EditorDiffViewMode diffMode = EditorDomain::EditorDiffViewMode::unified;
        std::shared_ptr<EditorUI::DiffViewStateStore> diffStates = std::make_shared<EditorUI::DiffViewStateStore>();
    };
    // Builds the area's diff view anew (a new comparison, another mode, a new window).
    void rebuildDiff(const QUuid& id);
    void showDiffInActiveArea(const std::function<void(Area&)>& set);
    Area& area(const QUuid& id);
    // The stand-in as the editor's host: navigation messages and documents to open.
    void connectCoordinator(const QUuid& areaID, EditorUI::EditorCoordinator& coordinator);
    void refreshView(const QUuid& id);

    QHash<QUuid, std::shared_ptr<Area>> areas_;
    KavrelloStandInEditorWorkbench workbench_;
    QString themeSelection_ = QStringLiteral("system");
};

} // namespace Kavrello
