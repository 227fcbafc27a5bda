#pragma once

#include <QColor>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace Notifications {

// What both toast views share: a rounded card (radius 10, elevated surface, 1-pt hairline, a soft
// shadow) inside a transparent 10-pt margin, faded in while rising 24 pt when first shown. Where
// windows are not composed the margin cannot be see-through: the card then draws no shadow and
// shows at once, and its window takes the card's shape.
class KavrelloToastCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int margin = 10;
    static constexpr double cornerRadius = 10;
    static constexpr int riseDistance = 24;

    explicit KavrelloToastCard(QWidget* parent = nullptr);

    // The card's contents go here; it sits inside the margin and rises with the card.
    QWidget* body() const { return body_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Before the view is shown: whether the desktop composes its window (it does by default).
    void setWindowComposited(bool composited);
    // The rounded card, in the view's coordinates, where it stands now.
    QPainterPath cardShape() const;

    bool appeared() const { return appeared_; }
    // 0 before the view appears, 1 once risen.
    double appearance() const { return appearance_; }

    static bool isDark(const QPalette& palette);
    static QColor surfaceColor(const QPalette& palette);
    static QColor hairlineColor(const QPalette& palette);
    // An icon of the lucide set, tinted, at the device pixel ratio.
    static QPixmap icon(const QString& name, const QColor& tint, int size, qreal ratio);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeBody();

    QWidget* body_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    bool composited_ = true;
    bool appeared_ = false;
    double appearance_ = 0;
    QVariantAnimation rise_;
};

} // namespace Notifications
