#pragma once

#include "Settings/SettingsKeys.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

namespace Platform {
class InotifyNotifier;
}

namespace Settings {

enum class SettingsError {
    // The file exists but is not a readable JSON object; it was left where it is (or moved aside).
    unreadable,
    // The file could not be written; the value is kept in memory for this run.
    cannotWrite,
    // An unreadable file could not be moved aside, so nothing is written over it.
    cannotMoveAside,
    // Not a JSON value (a NaN or an infinite number): nothing is written.
    notRepresentable,
};

QString errorMessage(SettingsError error);

// The application's settings: one JSON object of "tolva.*" keys in a file.
//
// Lookup, highest first: launch overrides (set for one run, never written), the file, registered
// defaults. The first layer that holds the key decides; when its value is not of the kind the
// reader asks for, the reader's default is used (a String where a Bool is expected reads as absent).
// A stored false and a missing key stay different.
//
// Reading: `read(SettingsKeys::...)` applies the key's reading rule (default, clamp, accepted
// texts); the plain getters take the reader's default for keys outside the table.
//
// Writing: setters write the whole object atomically, re-reading the file first so that keys
// written by another process, and keys this build does not know, are kept. A file that cannot be
// read at the start is moved aside ("settings.json.bad"), and the user told, before anything is
// written in its place; one that cannot be moved is never written over.
//
// Changes: `valueChanged(key)` is emitted once per key whose effective value changed, whether by
// a setter, a launch override, a registered default or another process writing the file (the
// store watches the file's folder through inotify and reloads when the file is written, replaced
// or removed). Setting an equal value emits nothing.
//
// Main thread only.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // A store over the given file; the file and its folder need not exist yet.
    explicit SettingsStore(QString filePath, QObject* parent = nullptr);

    // The application's store at `standardFilePath()`, made on first use; it lives as long as the
    // application object (a later application gets a new one).
    static SettingsStore& standard();
    // $XDG_CONFIG_HOME/tolva/settings.json (~/.config/tolva/settings.json).
    static QString standardFilePath();

    const QString& filePath() const { return filePath_; }

    // The value a reader sees for the key (override, file or registered), if any layer holds it.
    std::optional<QJsonValue> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }

    // Plain getters: the first layer's value when it is of the kind asked for, else the default.
    bool boolValue(const QString& key, bool readerDefault) const;
    // Integral JSON numbers only (12.0 counts, 12.5 does not).
    qint64 intValue(const QString& key, qint64 readerDefault) const;
    double doubleValue(const QString& key, double readerDefault) const;
    // A null QString when the key has no text and no default is given.
    QString stringValue(const QString& key, const QString& readerDefault = {}) const;

    // Reads by the table's rules (see SettingsKeys.h).
    bool read(const BoolKey& key) const;
    qint64 read(const IntKey& key) const;
    double read(const DoubleKey& key) const;
    QString read(const StringKey& key) const;

    // Writes one value to the file.
    std::expected<void, SettingsError> setValue(const QString& key, const QJsonValue& value);
    std::expected<void, SettingsError> setBool(const QString& key, bool value) { return setValue(key, value); }
    std::expected<void, SettingsError> setInt(const QString& key, qint64 value) { return setValue(key, value); }
    std::expected<void, SettingsError> setDouble(const QString& key, double value) { return setValue(key, value); }
    std::expected<void, SettingsError> setString(const QString& key, const QString& value) { return setValue(key, value); }

    // Registration domain: values every reader sees while the file holds none. Merged into the
    // registered values; registering is not written.
    void registerDefaults(const QJsonObject& values);
    // Launch overrides: win over the file for this run and are never written. Merged, a later
    // value of a key replacing the earlier one.
    void applyLaunchOverrides(const QJsonObject& values);

    // Reads the file again and reports what changed; a file that cannot be read keeps the values
    // last read. Called by the file watcher when another process writes the file.
    std::expected<void, SettingsError> reload();

    // Calls `onChange` whenever the key's effective value changes, while `context` lives.
    QMetaObject::Connection observe(const QString& key, const QObject* context, std::function<void()> onChange);

Q_SIGNALS:
    void valueChanged(const QString& key);

private:
    enum class Layer { override, file, registered };
    struct FileRead;

    std::optional<QJsonValue> effective(const QString& key) const;
    // Replaces one layer and emits a change for each key whose effective value moved.
    void replaceLayer(Layer layer, QJsonObject values);
    FileRead readFile() const;
    std::expected<void, SettingsError> moveUnreadableAside(const QString& problem);
    std::expected<void, SettingsError> writeFile(const QJsonObject& object);
    void watchFolder();

    QString filePath_;
    QJsonObject overrides_;
    QJsonObject file_;
    QJsonObject registered_;
    Platform::InotifyNotifier* watcher_ = nullptr;
};

} // namespace Settings
