/*
 * Builds a banner with four buttons once, then shows the pair that fits the file: Keep Mine and
 * Reload after a change, Close and Save Again after a deletion. The owner assigns the public
 * handlers and calls setFileName, which picks the wording and the pair together.
 */
#include "EditorWorkbench/Views/ExternalChangeBanner.h"

#include <QPushButton>

namespace EditorWorkbench {

ExternalChangeBanner::ExternalChangeBanner(QWidget* parent)
    : EditorGroupBanner(parent)
{
    setObjectName(QStringLiteral("editor.externalChangeBanner"));
    // Binds a button to the handler member, not to its value now: the handler is read at the
    // click, so it can be set or replaced after construction, and an empty one makes the click do
    // nothing.
    const auto call = [this](std::function<void()> ExternalChangeBanner::* handler) {
        return [this, handler] {
            if (this->*handler)
                (this->*handler)();
        };
    };
    keepMine_ = addButton(tr("Keep Mine"), false, call(&ExternalChangeBanner::onKeepMine));
    reload_ = addButton(tr("Reload"), true, call(&ExternalChangeBanner::onReload));
    close_ = addButton(tr("Close"), false, call(&ExternalChangeBanner::onClose));
    saveAgain_ = addButton(tr("Save Again"), true, call(&ExternalChangeBanner::onSaveAgain));
    keepMine_->setObjectName(QStringLiteral("editor.externalChangeBanner.keepMine"));
    reload_->setObjectName(QStringLiteral("editor.externalChangeBanner.reload"));
    close_->setObjectName(QStringLiteral("editor.externalChangeBanner.close"));
    saveAgain_->setObjectName(QStringLiteral("editor.externalChangeBanner.saveAgain"));
}

void ExternalChangeBanner::setFileName(const QString& fileName, bool deleted)
{
    // A deleted file has nothing to reload and no change to keep the edits against: it can be
    // written back or closed.
    keepMine_->setHidden(deleted);
    reload_->setHidden(deleted);
    close_->setHidden(!deleted);
    saveAgain_->setHidden(!deleted);
    setMessage(QStringLiteral("\u201C%1\u201D ").arg(fileName)
            + (deleted ? tr("was deleted on disk. Your text is kept.") : tr("changed on disk. Your unsaved edits are kept.")),
        fileName);
    arrange();
}

} // namespace EditorWorkbench
