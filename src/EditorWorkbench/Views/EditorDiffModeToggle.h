#pragma once

#include "EditorDomain/EditorDiffViewMode.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

namespace EditorWorkbench {

class EditorWorkbenchStore;

// The segmented "Diff view" control of one area: unified or side by side, bound to the
// workbench's diff view mode, so choosing in one group switches every comparison of the area.
class EditorDiffModeToggle final : public QWidget {
    Q_OBJECT
public:
    EditorDiffModeToggle(EditorWorkbenchStore& store, bool small, QWidget* parent = nullptr);

    QToolButton* button(EditorDomain::EditorDiffViewMode mode) const;

private:
    void refresh();

    QPointer<EditorWorkbenchStore> store_;
    QToolButton* unified_ = nullptr;
    QToolButton* sideBySide_ = nullptr;
};

} // namespace EditorWorkbench
