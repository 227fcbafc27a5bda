#pragma once

#include "Kavrello/KavrelloStandInEditorWorkbench.h"
#include "Kavrello/Store/KavrelloEditorStoreInterface.h"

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
    bool providesEditorWidget() const override { return true; }
    QWidget* makeEditorWidget(const QUuid& areaID) override;
    // The active area's file: find, go to line and navigation reach its editor.
    KavrelloEditorWorkbenchInterface* activeWorkbench() override;

    // The area's editor model; none before a file was opened there.
    EditorUI::EditorCoordinator* coordinator(const QUuid& areaID) const;
    // Why the last file asked for in the area is not shown; empty when it is.
    QString error(const QUuid& areaID) const;

Q_SIGNALS:
    // A file asked for in the area is shown, or its error is.
    void fileOpened(const QUuid& areaID);

private:
    struct Area {
        std::unique_ptr<EditorUI::EditorCoordinator> coordinator;
        QString error;
        QPointer<KavrelloStandInEditorView> view;
        qint64 generation = 0;
    };
    Area& area(const QUuid& id);
    // The stand-in as the editor's host: navigation messages and documents to open.
    void connectCoordinator(const QUuid& areaID, EditorUI::EditorCoordinator& coordinator);
    void refreshView(const QUuid& id);

    QHash<QUuid, std::shared_ptr<Area>> areas_;
    KavrelloStandInEditorWorkbench workbench_;
    QString themeSelection_ = QStringLiteral("system");
};

} // namespace Kavrello
