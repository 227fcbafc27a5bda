#pragma once

#include <QWidget>

namespace Kavrello {

// An element a row only paints (a button, a glyph), made findable by its identifier: an empty
// child over the painted place that takes no clicks, with the identifier as object name and
// accessible name, and what it does or means as accessible description.
class AccessibleMark : public QWidget {
public:
    explicit AccessibleMark(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

    // Placed over `area` and shown, or hidden when `shown` is false.
    void place(const QString& identifier, const QString& description, const QRect& area, bool shown)
    {
        if (objectName() != identifier) {
            setObjectName(identifier);
            setAccessibleName(identifier);
        }
        if (accessibleDescription() != description)
            setAccessibleDescription(description);
        setGeometry(area);
        setVisible(shown);
    }
};

} // namespace Kavrello
