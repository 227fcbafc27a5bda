/*
 * Builds two checkable buttons that mirror the store's diff view mode. A click sends the mode to
 * the store on a later turn of the event loop; the store's change signal then leads to refresh,
 * which sets both buttons from the store's value.
 */
#include "EditorWorkbench/Views/EditorDiffModeToggle.h"

#include "EditorWorkbench/EditorWorkbenchStore.h"

#include "Shell/ShellIconImage.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace EditorWorkbench {

using Mode = EditorDomain::EditorDiffViewMode;

EditorDiffModeToggle::EditorDiffModeToggle(EditorWorkbenchStore& store, bool small, QWidget* parent)
    : QWidget(parent)
    , store_(&store)
{
    setObjectName(QStringLiteral("editor.diff.viewModeToggle"));
    setAccessibleName(tr("Diff view"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const double iconSize = small ? 11 : 13;
    const auto make = [&](Mode mode, const QString& symbol, const QString& tip) {
        auto* button = new QToolButton(this);
        button->setObjectName(QStringLiteral("editor.diff.viewModeToggle.") + QString::fromLatin1(mode == Mode::unified ? "unified" : "sideBySide"));
        // No exclusive group ties the two: refresh checks one and clears the other.
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setToolTip(tip);
        button->setAccessibleName(tip);
        // The icon is painted once, for the pixel ratio and text colour of this moment; without an
        // image the tip becomes the button's text.
        if (const auto image = Shell::makeSystemSymbolImage(symbol, tip))
            button->setIcon(QIcon(Shell::templatePixmap(*image, QSizeF(iconSize, iconSize), devicePixelRatioF(), palette().color(QPalette::WindowText))));
        else
            button->setText(tip);
        // The store's change rebuilds the views this control may sit in: applied after the click.
        connect(button, &QToolButton::clicked, this, [this, mode] {
            // With this as context, the queued call is dropped if the control is destroyed first.
            QMetaObject::invokeMethod(
                this,
                [this, mode] {
                    // The store may be gone by the time the queued call runs.
                    if (store_)
                        store_->setDiffViewMode(mode);
                },
                Qt::QueuedConnection);
        });
        layout->addWidget(button);
        return button;
    };
    unified_ = make(Mode::unified, QStringLiteral("doc.text"), tr("Unified"));
    sideBySide_ = make(Mode::sideBySide, QStringLiteral("rectangle.split.2x1"), tr("Side by Side"));
    connect(&store, &EditorWorkbenchStore::diffViewModeChanged, this, &EditorDiffModeToggle::refresh);
    // The signal tells only of later changes, so the first state is read here.
    refresh();
}

QToolButton* EditorDiffModeToggle::button(Mode mode) const
{
    return mode == Mode::unified ? unified_ : sideBySide_;
}

void EditorDiffModeToggle::refresh()
{
    if (!store_)
        return;
    // setChecked does not emit clicked, so refreshing never sends a mode back to the store.
    unified_->setChecked(store_->diffViewMode() == Mode::unified);
    sideBySide_->setChecked(store_->diffViewMode() == Mode::sideBySide);
}

} // namespace EditorWorkbench
