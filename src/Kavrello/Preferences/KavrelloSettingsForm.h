#pragma once

#include "Kavrello/Keys/KavrelloKeyContext.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace Settings {
class SettingsStore;
struct BoolKey;
} // namespace Settings

namespace Kavrello {

// The pieces the settings panes are made of: a scrolling grouped form of titled sections, help
// texts, and controls bound to one stored setting each. A bound control shows the key's value
// when made and again whenever the key's value changes (from any window or another process);
// the user's change writes the key at once. Main thread only.
namespace KavrelloSettingsForm {

// A pane's scrolling body; sections go into the returned layout.
QVBoxLayout* makePane(QWidget* pane);
// A titled section added to the pane's layout; its controls go into the returned layout.
QVBoxLayout* addSection(QVBoxLayout* pane, const QString& title);
// A caption in the secondary colour, wrapped.
QLabel* addHelp(QVBoxLayout* section, const QString& text);

// Calls `refresh` now and whenever the key's value changes, while `context` lives.
void follow(Settings::SettingsStore& store, const QString& key, QObject* context, std::function<void()> refresh);

QCheckBox* addToggle(QVBoxLayout* section, const QString& text, Settings::SettingsStore& store, const Settings::BoolKey& key);

// One option of a picker: its text and the value it stores.
using Option = std::pair<QString, QJsonValue>;
// A picker titled `title` over the options; `current` reads the value shown (no option matching
// it shows no selection) and a choice stores the option's value under `key`. A null entry in
// `options` is a separator.
QComboBox* addPicker(QVBoxLayout* section, const QString& title, const QList<Option>& options, Settings::SettingsStore& store,
    const QString& key, std::function<QJsonValue()> current);

// "Ctrl+= / Ctrl+- adjust the size while <what> is focused; Ctrl+0 resets it.", with the chords
// the keyboard takes in that context.
QString fontKeysHelp(KavrelloKeyContext context, const QString& what);

// A value shown beside its control (a size, a percentage): monospaced digits in the secondary
// colour, added to the row.
QLabel* addValueText(QHBoxLayout* row);

// "12 pt": the size as a whole number, truncated.
QString pointSizeText(double size);

} // namespace KavrelloSettingsForm

} // namespace Kavrello
