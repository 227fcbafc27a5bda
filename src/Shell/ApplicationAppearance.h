#pragma once

#include "Shell/ColorScheme.h"

#include <QDBusMessage>
#include <QObject>

#include <optional>

namespace Shell {

// The application's light or dark state: the desktop's preference from the settings portal
// (org.freedesktop.appearance color-scheme) when it states one, else the lightness of the
// application palette's window colour. Views that set no scheme of their own follow it and are
// repainted when it changes.
class ApplicationAppearance : public QObject {
    Q_OBJECT
public:
    // The application's instance, made on first use (the portal is asked then, asynchronously).
    static ApplicationAppearance& instance();

    ColorScheme colorScheme() const { return preferred_.value_or(paletteScheme_); }

    // The desktop's stated preference; none when it states none. Called by the portal reader.
    void setPreferredColorScheme(std::optional<ColorScheme> scheme);

    // The portal's color-scheme value: 1 prefers dark, 2 prefers light, anything else states none.
    static std::optional<ColorScheme> schemeFromPortalValue(uint value);
    // Dark when the colour is darker than middle grey.
    static ColorScheme schemeFromWindowColor(const QColor& color);

Q_SIGNALS:
    void colorSchemeChanged(Shell::ColorScheme scheme);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    // Takes the whole message: the bus matches a slot's arguments by their type names, and the
    // variant type has none registered.
    void portalSettingChanged(const QDBusMessage& message);

private:
    explicit ApplicationAppearance(QObject* parent);
    void askPortal();
    void apply(ColorScheme before);

    std::optional<ColorScheme> preferred_;
    ColorScheme paletteScheme_ = ColorScheme::light;
};

} // namespace Shell
