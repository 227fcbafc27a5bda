#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace Kavrello {

// A one-character Braille spinner driven by the shared spinner clock while it is on screen.
class BrailleSpinner : public QWidget {
    Q_OBJECT
public:
    explicit BrailleSpinner(QWidget* parent = nullptr);
    ~BrailleSpinner() override;

    void setColor(const QColor& color);
    const QColor& color() const { return color_; }
    int frameIndex() const { return frame_; }
    void setFrameIndex(int frame);
    // Counted by the shared clock: shown and in a window that is not minimised.
    bool isOnScreen() const { return onScreen_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateOnScreen();

    QColor color_;
    int frame_ = 0;
    bool onScreen_ = false;
    QPointer<QWidget> watchedWindow_;
};

} // namespace Kavrello
