#pragma once

#include "CommandPalette/CommandPaletteStore.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace CommandPalette {

class CommandPaletteBackdrop;
class CommandPaletteView;

// Lays the palette over a window's content while the store says it is open: a dimming backdrop
// over the whole content (a click on it closes the palette) and the panel 72 points from the top,
// centred, fading in and growing from 0.98; a click on the panel, even while it is still growing,
// is the panel's and never closes it. Nothing of it exists while closed; a closing palette fades
// out as a picture that takes no input. Main thread only.
class CommandPaletteOverlay : public QObject {
    Q_OBJECT
public:
    static constexpr int panelTop = 72;
    static constexpr int openMilliseconds = 240;
    static constexpr int closeMilliseconds = 150;

    CommandPaletteOverlay(CommandPaletteStore& store, QWidget* content);
    ~CommandPaletteOverlay() override;

    // The backdrop while shown (open or fading out) and the panel while open; null while closed.
    QWidget* backdrop() const;
    CommandPaletteView* view() const;

    // The panel's shadow for a panel of that size: black at 0.36, blurred over 28 points, 18
    // below; made once per size.
    static const QImage& shadowImage(QSize panelSize, qreal devicePixelRatio);
    static constexpr int shadowRadius = 28;
    static constexpr int shadowOffsetY = 18;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();
    void open();
    void close();

    CommandPaletteStore& store_;
    QPointer<QWidget> content_;
    QPointer<CommandPaletteBackdrop> backdrop_;
    QPointer<CommandPaletteView> view_;
};

} // namespace CommandPalette
