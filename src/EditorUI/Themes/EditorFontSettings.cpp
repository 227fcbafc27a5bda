/*
 * Keeps the font size in step between the editor's metrics, this object and the settings store.
 * Every later change goes through setSize, which does nothing when the clamped size equals the
 * current one: at 24, a step of 1 gives 24 again and sends no signal.
 */
#include "EditorUI/Themes/EditorFontSettings.h"

#include "EditorEngine/Themes/EditorMetrics.h"
#include "Settings/SettingsStore.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace EditorUI {

namespace {

double clamped(double size)
{
    return std::clamp(size, EditorFontSettings::minimumFontSize, EditorFontSettings::maximumFontSize);
}

} // namespace

EditorFontSettings& EditorFontSettings::shared()
{
    // The application owns the instance and deletes it; the QPointer then turns null instead of
    // dangling.
    static QPointer<EditorFontSettings> instance;
    if (instance.isNull())
        instance = new EditorFontSettings(Settings::SettingsStore::standard(), QCoreApplication::instance());
    return *instance;
}

EditorFontSettings::EditorFontSettings(Settings::SettingsStore& store, QObject* parent)
    : QObject(parent)
    , store_(store)
{
    const double stored = storedSize();
    size_ = stored > 0 ? clamped(stored) : defaultFontSize;
    EditorEngine::EditorMetrics::apply(size_);
}

double EditorFontSettings::storedSize() const
{
    return store_.doubleValue(Settings::SettingsKeys::editorFontSize.key(), 0);
}

void EditorFontSettings::setSize(double size)
{
    // NaN would pass through the clamp unchanged, so it is stopped here.
    if (!std::isfinite(size))
        return;
    const double newSize = clamped(size);
    if (newSize == size_)
        return;
    const double oldSize = size_;
    // Metrics come first, so a slot of either signal already finds them at the new size.
    EditorEngine::EditorMetrics::apply(newSize);
    size_ = newSize;
    Q_EMIT sizeChanged(newSize);
    // A store that cannot write keeps the value for this run; the size stands either way.
    (void)store_.setDouble(Settings::SettingsKeys::editorFontSize.key(), newSize);
    Q_EMIT sizeDidChange(oldSize, newSize);
}

void EditorFontSettings::reloadFromDefaults()
{
    const double stored = storedSize();
    if (stored > 0)
        setSize(stored);
}

} // namespace EditorUI
