#pragma once

#include "Kavrello/Keys/KavrelloShortcutCatalog.h"

#include <QWidget>

#include <functional>

class QPushButton;

namespace Kavrello {

// The keyboard-shortcut card: a header with its close button over a scrolling two-column grid of
// the catalogue's sections, wide enough that no label or key is cut where the window allows. Rows
// are named "kavrello.cheatSheet.row.<label>|<keys>". Main thread only.
class KavrelloShortcutsCheatSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr int cardWidth = 560;
    static constexpr int cardMaximumHeight = 560;

    KavrelloShortcutsCheatSheet(std::function<void()> onClose, const QList<KavrelloShortcutCatalog::Section>& sections,
        QWidget* parent = nullptr);

    QPushButton* closeButton() const { return close_; }
    // At least 560 wide and as wide as the widest labels and keys need, up to 560 high.
    QSize naturalSize() const { return natural_; }
    // Fits the card into a window of this width: narrower than its natural size only when the
    // window is.
    void fitWithin(int width);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onClose_;
    QPushButton* close_;
    QSize natural_;
};

// The window-wide layer the card sits on while it is shown: a dimming of the window that closes
// the card when clicked, with the card centred over it.
class KavrelloCheatSheetLayer : public QWidget {
    Q_OBJECT
public:
    KavrelloCheatSheetLayer(std::function<void()> onClose, QWidget* parent);

    KavrelloShortcutsCheatSheet* card() const { return card_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::function<void()> onClose_;
    KavrelloShortcutsCheatSheet* card_;
};

} // namespace Kavrello
