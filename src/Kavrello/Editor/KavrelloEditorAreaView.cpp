/*
 * Keeps one split surface in its layout, bound to the workbench the store gives for the area. The
 * constructor builds it, and each `workbenchChanged` with this area's id checks it again.
 */
#include "Kavrello/Editor/KavrelloEditorAreaView.h"

#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "EditorWorkbench/Views/EditorWorkbenchSplitSurface.h"

#include <QVBoxLayout>

namespace Kavrello {

KavrelloEditorAreaView::KavrelloEditorAreaView(KavrelloEditorStore& store, const QUuid& areaID, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
    , areaID_(areaID)
{
    setObjectName(QStringLiteral("kavrello.editorArea"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&store, &KavrelloEditorStore::workbenchChanged, this, [this](const QUuid& id) {
        if (id == areaID_)
            rebuild();
    });
    rebuild();
}

void KavrelloEditorAreaView::rebuild()
{
    if (!store_)
        return;
    EditorWorkbench::EditorWorkbenchStore& workbench = store_->workbench(areaID_);
    // The surface already shows this workbench, so it stays and no widgets are rebuilt.
    if (surface_ && surface_->store() == &workbench)
        return;
    if (surface_) {
        // `deleteLater` waits for the event loop; hiding it now keeps the old surface from showing
        // beside the new one.
        surface_->hide();
        surface_->deleteLater();
    }
    surface_ = new EditorWorkbench::EditorWorkbenchSplitSurface(workbench, this);
    layout()->addWidget(surface_);
}

} // namespace Kavrello
