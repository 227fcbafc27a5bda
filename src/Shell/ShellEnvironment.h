#pragma once

#include "Shell/ColorScheme.h"
#include "Shell/ShellAppearance.h"
#include "ShellDomain/ShellThemeMode.h"

#include <QEvent>

#include <optional>

class QWidget;

// The two values shell views are drawn with, the colour scheme and the shell appearance, set on a
// widget for it and everything inside it. A widget reads the value of its nearest ancestor
// (itself included) that sets one; where none does, the application's light or dark state and
// `ShellAppearance::translucent()`.
//
// Setting a different value repaints the widget's subtree and sends each widget in it a
// `changeEventType()` event (for state kept outside painting); setting an equal value does nothing.
namespace Shell::ShellEnvironment {

ColorScheme colorScheme(const QWidget* widget);
// None: follow the ancestors again.
void setColorScheme(QWidget* widget, std::optional<ColorScheme> scheme);

ShellAppearance shellAppearance(const QWidget* widget);
void setShellAppearance(QWidget* widget, std::optional<ShellAppearance> appearance);

// The user's appearance choice for a subtree: system sets no scheme of its own, light and dark
// force theirs.
void setPreferredColorScheme(QWidget* widget, ShellDomain::ShellThemeMode mode);

QEvent::Type changeEventType();

// Repaints every widget that follows the application's state (called by ApplicationAppearance).
void applicationColorSchemeChanged();

} // namespace Shell::ShellEnvironment
