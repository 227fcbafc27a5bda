#pragma once

#include "EditorWorkbench/Views/EditorWorkbenchSplitSurface.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

namespace Kavrello {

class KavrelloEditorStore;

// A workspace area's place for its editor: the split surface of the area's workbench, made anew
// when the workbench is replaced (a session applied).
class KavrelloEditorAreaView final : public QWidget {
    Q_OBJECT
public:
    KavrelloEditorAreaView(KavrelloEditorStore& store, const QUuid& areaID, QWidget* parent = nullptr);

    EditorWorkbench::EditorWorkbenchSplitSurface* surface() const { return surface_; }

private:
    void rebuild();

    QPointer<KavrelloEditorStore> store_;
    QUuid areaID_;
    QPointer<EditorWorkbench::EditorWorkbenchSplitSurface> surface_;
};

} // namespace Kavrello
