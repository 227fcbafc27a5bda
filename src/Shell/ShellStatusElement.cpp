/*
 * Publishes a widget's identifier and text to accessibility readers through Qt's accessibility
 * layer. The first element built installs a factory, which wraps elements in an adapter when an
 * interface is asked for. The adapter reads the widget on every query and caches nothing, so
 * setText only has to store the new string and announce it.
 */
#include "Shell/ShellStatusElement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace Shell {

namespace {

class StatusElementAccessibility final : public QAccessibleWidget {
public:
    explicit StatusElementAccessibility(ShellStatusElement* element)
        : QAccessibleWidget(element, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        const auto* element = static_cast<const ShellStatusElement*>(widget());
        switch (type) {
        case QAccessible::Name:
            return element->identifier();
        case QAccessible::Description:
            return element->text();
        case QAccessible::Value:
            return element->exposesValue() ? element->text() : QString();
        default:
            return QAccessibleWidget::text(type);
        }
    }
    int childCount() const override { return 0; }
};

// The name must match the meta-object's class name, namespace included; after a rename without
// this string the factory would decline the widget. Returning null lets Qt try its other
// factories.
QAccessibleInterface* statusElementFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("Shell::ShellStatusElement") && object->isWidgetType())
        return new StatusElementAccessibility(static_cast<ShellStatusElement*>(object));
    return nullptr;
}

} // namespace

ShellStatusElement::ShellStatusElement(const QString& identifier, const QString& text, bool exposesValue, QWidget* parent)
    : QWidget(parent)
    , identifier_(identifier)
    , text_(text)
    , exposesValue_(exposesValue)
{
    // A function-local static runs the installation once, however many elements are built.
    static const bool installed = [] {
        QAccessible::installFactory(statusElementFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(identifier);
    setFixedSize(1, 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

bool ShellStatusElement::setText(const QString& text)
{
    if (text_ == text)
        return false;
    text_ = text;
    // The text is already stored here, so a reader that queries on the event gets the new value.
    if (QAccessible::isActive()) {
        QAccessibleEvent description(this, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&description);
        if (exposesValue_) {
            QAccessibleValueChangeEvent value(this, text);
            QAccessible::updateAccessibility(&value);
        }
    }
    return true;
}

} // namespace Shell
