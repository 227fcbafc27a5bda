/*
 * Stores a colour scheme and an appearance as dynamic properties on widgets and finds them again
 * by walking up the parents. Both setters go through setOwn(), which compares the value read
 * before and after the change and then tells the subtree. A change of the application's own scheme
 * takes another path, notifyFollowers(), which leaves out branches that set a scheme themselves.
 */
#include "Shell/ShellEnvironment.h"

#include "Shell/ApplicationAppearance.h"

#include <QApplication>
#include <QCoreApplication>
#include <QVariant>
#include <QWidget>

namespace Shell::ShellEnvironment {

namespace {

constexpr const char* colorSchemeProperty = "tolva.shell.colorScheme";
constexpr const char* appearanceProperty = "tolva.shell.appearance";

// The walk starts at the widget itself and the first valid property wins. A null widget skips the
// loop, so the callers fall back to their defaults.
template <typename T>
std::optional<T> nearest(const QWidget* widget, const char* property)
{
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const QVariant value = w->property(property);
        if (value.isValid())
            return value.value<T>();
    }
    return std::nullopt;
}

// sendEvent() delivers before it returns, which is why the event can live on the stack.
void notify(QWidget* widget)
{
    QEvent change(changeEventType());
    QCoreApplication::sendEvent(widget, &change);
    widget->update();
}

void notifySubtree(QWidget* root)
{
    notify(root);
    for (QWidget* widget : root->findChildren<QWidget*>())
        notify(widget);
}

// The widgets under `root` that follow the application's scheme: none below one with its own.
void notifyFollowers(QWidget* root)
{
    if (root->property(colorSchemeProperty).isValid())
        return;
    notify(root);
    for (QObject* child : root->children()) {
        if (child->isWidgetType())
            notifyFollowers(static_cast<QWidget*>(child));
    }
}

// Sets or clears the widget's own value; the subtree is told only when what it reads changed.
template <typename T>
void setOwn(QWidget* widget, const char* property, const std::optional<T>& value, T (*read)(const QWidget*))
{
    // Setting a value where an equal one is stored, or clearing where none is, ends here.
    // Inherited values do not count: storing dark under a dark ancestor goes on and writes the
    // property, but read() gives dark both times, so nobody is notified.
    const QVariant current = widget->property(property);
    if (current.isValid() == value.has_value() && (!value || current.value<T>() == *value))
        return;
    const T before = read(widget);
    // An invalid QVariant removes a dynamic property, so nearest() looks past this widget again.
    widget->setProperty(property, value ? QVariant::fromValue(*value) : QVariant());
    if (read(widget) != before)
        notifySubtree(widget);
}

} // namespace

ColorScheme colorScheme(const QWidget* widget)
{
    return nearest<ColorScheme>(widget, colorSchemeProperty).value_or(ApplicationAppearance::instance().colorScheme());
}

void setColorScheme(QWidget* widget, std::optional<ColorScheme> scheme)
{
    setOwn(widget, colorSchemeProperty, scheme, colorScheme);
}

ShellAppearance shellAppearance(const QWidget* widget)
{
    return nearest<ShellAppearance>(widget, appearanceProperty).value_or(ShellAppearance::translucent());
}

void setShellAppearance(QWidget* widget, std::optional<ShellAppearance> appearance)
{
    setOwn(widget, appearanceProperty, appearance, shellAppearance);
}

void setPreferredColorScheme(QWidget* widget, ShellDomain::ShellThemeMode mode)
{
    switch (mode) {
    case ShellDomain::ShellThemeMode::system:
        setColorScheme(widget, std::nullopt);
        break;
    case ShellDomain::ShellThemeMode::light:
        setColorScheme(widget, ColorScheme::light);
        break;
    case ShellDomain::ShellThemeMode::dark:
        setColorScheme(widget, ColorScheme::dark);
        break;
    }
}

QEvent::Type changeEventType()
{
    // registerEventType() hands out a new number on each call; the static keeps the first one, so
    // senders and receivers compare the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void applicationColorSchemeChanged()
{
    // Widgets need a QApplication; with no application object, or one without widget support,
    // there is nothing to tell.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    for (QWidget* window : QApplication::topLevelWidgets())
        notifyFollowers(window);
}

} // namespace Shell::ShellEnvironment
