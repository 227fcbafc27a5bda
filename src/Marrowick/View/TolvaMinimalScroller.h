#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace Marrowick {

// The thin vertical scroller at the right edge of a terminal view: no track, no arrows, only a
// pill-shaped knob. Its value runs from 0 (top) to 1 (bottom) and its knob proportion is the
// visible share of all lines. A press above or below the knob pages; dragging the knob changes
// the value. Each of these emits `activated` with the part that was hit.
class TolvaMinimalScroller : public QWidget {
    Q_OBJECT
public:
    enum class Part : std::uint8_t {
        noPart,
        decrementPage,
        knob,
        incrementPage,
        decrementLine,
        incrementLine,
        knobSlot,
    };

    // Shortest knob, so a long scrollback keeps something to grab.
    static constexpr double minimumKnobLength = 16;

    explicit TolvaMinimalScroller(QWidget* parent = nullptr);

    double doubleValue() const { return value_; }
    // Clamped to 0…1.
    void setDoubleValue(double value);
    double knobProportion() const { return knobProportion_; }
    void setKnobProportion(double proportion);
    Part hitPart() const { return hitPart_; }

    std::optional<QColor> knobColor() const { return knobColor_; }
    void setKnobColor(const std::optional<QColor>& color);
    // The knob's colour, at alpha 0.55, while it has none of its own: the text colour of what
    // the scroller lies over.
    QColor defaultKnobColor() const { return defaultKnobColor_; }
    void setDefaultKnobColor(const QColor& color);
    double knobThickness() const { return knobThickness_; }
    double rightMargin() const { return rightMargin_; }
    double verticalInset() const { return verticalInset_; }

    // The knob part in widget coordinates: the slot share of the knob proportion, placed by value.
    QRectF knobPartRect() const;
    // The pill drawn inside the knob part; empty when it would have no area.
    QRectF knobDrawRect() const;
    Part testPart(const QPointF& point) const;

Q_SIGNALS:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void activate(Part part);

    std::optional<QColor> knobColor_;
    QColor defaultKnobColor_ { Qt::gray };
    double knobThickness_ = 6;
    double rightMargin_ = 3;
    double verticalInset_ = 2;
    double value_ = 0;
    double knobProportion_ = 0.1;
    Part hitPart_ = Part::noPart;
    // While the knob is dragged: the press point's offset from the knob's top.
    std::optional<double> dragOffset_;
};

} // namespace Marrowick
