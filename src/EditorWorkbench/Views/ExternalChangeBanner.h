#pragma once

#include "EditorWorkbench/Views/EditorGroupBanner.h"

#include <functional>

class QPushButton;

namespace EditorWorkbench {

// The banner above a file's editor when the file changed on disk while it had unsaved edits (the
// user keeps the edits or takes the disk's text), or when it was deleted on disk (the user writes
// the editor's text back or closes the tab: there is nothing to reload).
class ExternalChangeBanner final : public EditorGroupBanner {
    Q_OBJECT
public:
    explicit ExternalChangeBanner(QWidget* parent = nullptr);

    void setFileName(const QString& fileName, bool deleted = false);
    std::function<void()> onReload;
    std::function<void()> onKeepMine;
    std::function<void()> onSaveAgain;
    std::function<void()> onClose;

    QPushButton* reloadButton() const { return reload_; }
    QPushButton* keepMineButton() const { return keepMine_; }
    QPushButton* saveAgainButton() const { return saveAgain_; }
    QPushButton* closeButton() const { return close_; }

private:
    QPushButton* keepMine_ = nullptr;
    QPushButton* reload_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* saveAgain_ = nullptr;
};

} // namespace EditorWorkbench
