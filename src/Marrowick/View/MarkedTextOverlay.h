#pragma once

#include "Marrowick/View/MarkedText.h"

#include <QColor>
#include <QFont>
#include <QTextLayout>
#include <QWidget>

namespace Marrowick {

// The label a terminal view shows at its caret while an input method composes: the composed
// text in the terminal's regular font and default foreground, always underlined, on the default
// background at 0.9 opacity with rounded corners. Nothing of it is sent to the program.
class MarkedTextOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr double backgroundAlpha = 0.9;
    static constexpr double cornerRadius = 3;
    // Room between the text and the label's left and right edges.
    static constexpr int horizontalPadding = 2;

    explicit MarkedTextOverlay(QWidget* parent);

    // Fills the label and sizes it to fit. Font, foreground and underline replace what the input
    // method marked; its other formats (a clause's background, say) stay.
    void setContent(const MarkedText& text, const QFont& font, const QColor& foreground, const QColor& background);

    // The text as the label draws it, with the formats in force.
    const MarkedText& shownText() const { return shown_; }
    const QColor& backgroundColor() const { return background_; }
    QSize sizeHint() const override { return fitted_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MarkedText shown_;
    QColor background_;
    QTextLayout layout_;
    QSize fitted_;
};

} // namespace Marrowick
