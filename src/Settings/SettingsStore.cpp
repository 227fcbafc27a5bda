/*
 * Resolves settings through three JSON layers and keeps the middle one in step with a file on
 * disk. After construction each change to a layer goes through replaceLayer, which compares
 * effective values before and after and emits a signal for those that moved. A write re-reads the
 * file, changes one key and writes the whole object back. The folder watch leads to reload, so the
 * store's own successful write comes back that way too, normally finds nothing different and emits
 * nothing more.
 */
#include "Settings/SettingsStore.h"

#include "Platform/InotifyNotifier.h"
#include "Platform/StateFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace Settings {

namespace {

// Debug and info messages of this category stay off unless the logging rules turn them on.
Q_LOGGING_CATEGORY(logSettings, "tolva.settings", QtWarningMsg)

std::optional<QJsonValue> lookup(const QString& key, const QJsonObject& overrides, const QJsonObject& file,
    const QJsonObject& registered)
{
    // The first layer that holds the key ends the search whatever the kind of its value: an
    // override of "yes" hides a stored true, and boolValue then returns the reader's default.
    for (const QJsonObject* layer : { &overrides, &file, &registered }) {
        const auto found = layer->constFind(key);
        if (found != layer->constEnd())
            return *found;
    }
    return std::nullopt;
}

std::optional<qint64> integral(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        return std::nullopt;
    return value.toInteger();
}

// JSON has no NaN or infinity, and inserting an undefined value into a QJsonObject removes the key
// instead of storing it, so setValue refuses these before it touches the file.
bool representable(const QJsonValue& value)
{
    return !value.isUndefined() && !(value.isDouble() && !std::isfinite(value.toDouble()));
}

} // namespace

QString errorMessage(SettingsError error)
{
    switch (error) {
    case SettingsError::unreadable:
        return QStringLiteral("The settings file cannot be read.");
    case SettingsError::cannotWrite:
        return QStringLiteral("The settings file cannot be written.");
    case SettingsError::cannotMoveAside:
        return QStringLiteral("The unreadable settings file cannot be moved aside.");
    case SettingsError::notRepresentable:
        return QStringLiteral("The value cannot be stored as JSON.");
    }
    // Reached only for a number outside the enumeration. As the switch has no default label,
    // compilers that check switches can report a new enumerator left without a text.
    return {};
}

// The outcome of one read: `object` is filled only for `read`, `problem` only for `unreadable`. A
// missing file has its own status because it counts as empty settings, not as a failure.
struct SettingsStore::FileRead {
    enum class Status { missing, read, unreadable } status;
    QJsonObject object;
    QString problem;
};

SettingsStore::SettingsStore(QString filePath, QObject* parent) : QObject(parent), filePath_(std::move(filePath))
{
    const FileRead read = readFile();
    // Set directly, without replaceLayer: nothing can be connected to a store still under
    // construction, so there is nobody to tell.
    if (read.status == FileRead::Status::read)
        file_ = read.object;
    else if (read.status == FileRead::Status::unreadable) {
        qCWarning(logSettings).noquote() << "cannot read" << filePath_ << "(" << read.problem << "); using defaults";
        // Kept aside and told at once, so the user learns where their file went; one that cannot
        // be moved is never written over.
        (void)moveUnreadableAside(read.problem);
    }
    watchFolder();
}

// Each failure here ends in a warning and leaves watcher_ null. The store still reads and writes,
// but then sees another process's changes only at the next setValue or explicit reload.
void SettingsStore::watchFolder()
{
    const QFileInfo file(filePath_);
    const QString folder = file.absolutePath();
    // The folder is watched, not the file: writes replace the file by renaming another over it.
    if (!QDir().mkpath(folder)) {
        qCWarning(logSettings).noquote() << "cannot make" << folder << "; changes from other processes are not followed";
        return;
    }
    auto notifier = Platform::InotifyNotifier::create(this);
    if (!notifier) {
        qCWarning(logSettings).noquote() << "cannot watch" << folder << ":" << notifier.error().message();
        return;
    }
    // IN_MOVED_TO reports a file renamed into place, IN_CLOSE_WRITE one written in place, and
    // IN_MOVED_FROM and IN_DELETE one that goes away. IN_ONLYDIR makes the call fail when the path
    // is not a directory.
    const auto watch = (*notifier)->reader().addWatch(folder, IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR);
    if (!watch) {
        qCWarning(logSettings).noquote() << "cannot watch" << folder << ":" << watch.error().message();
        return;
    }
    watcher_ = notifier->release();
    connect(watcher_, &Platform::InotifyNotifier::eventsRead, this, [this, name = file.fileName()](const QList<Platform::InotifyEvent>& events) {
        // Lost events may have been about the file too.
        const bool concerned = std::any_of(events.begin(), events.end(),
            [&name](const Platform::InotifyEvent& event) { return event.isOverflow() || event.fileName() == name; });
        // One reload serves the whole batch, since it reads the file's current contents and takes
        // nothing from the events themselves.
        if (concerned)
            (void)reload();
    });
}

SettingsStore& SettingsStore::standard()
{
    // The QPointer turns null when the application object deletes the store as its child, so the
    // next call makes a new one instead of using a dangling pointer.
    static QPointer<SettingsStore> instance;
    if (instance.isNull())
        instance = new SettingsStore(standardFilePath(), QCoreApplication::instance());
    return *instance;
}

QString SettingsStore::standardFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tolva/settings.json");
}

std::optional<QJsonValue> SettingsStore::value(const QString& key) const
{
    return lookup(key, overrides_, file_, registered_);
}

bool SettingsStore::boolValue(const QString& key, bool readerDefault) const
{
    const auto found = value(key);
    return found && found->isBool() ? found->toBool() : readerDefault;
}

qint64 SettingsStore::intValue(const QString& key, qint64 readerDefault) const
{
    const auto found = value(key);
    const auto number = found ? integral(*found) : std::nullopt;
    return number.value_or(readerDefault);
}

double SettingsStore::doubleValue(const QString& key, double readerDefault) const
{
    const auto found = value(key);
    return found && found->isDouble() && std::isfinite(found->toDouble()) ? found->toDouble() : readerDefault;
}

QString SettingsStore::stringValue(const QString& key, const QString& readerDefault) const
{
    const auto found = value(key);
    return found && found->isString() ? found->toString() : readerDefault;
}

bool SettingsStore::read(const BoolKey& key) const
{
    return boolValue(key.key(), key.defaultValue);
}

qint64 SettingsStore::read(const IntKey& key) const
{
    // With terminalScrollbackLines (default 10000, range 500 to 50000) a stored 100 reads as 500
    // and 80000 as 50000, while 600.5 is not integral and reads as 10000.
    qint64 number = intValue(key.key(), key.defaultValue);
    if (key.minimum)
        number = std::max(number, *key.minimum);
    if (key.maximum)
        number = std::min(number, *key.maximum);
    return number;
}

double SettingsStore::read(const DoubleKey& key) const
{
    const double number = doubleValue(key.key(), key.defaultValue);
    // This has to come before the clamp. For editorFontSize (default 11, range 8 to 24) a stored 0
    // reads as 11, where clamping alone would give 8; a stored 5 is clamped to 8.
    if (key.nonPositiveIsDefault && number <= 0)
        return key.defaultValue;
    return std::clamp(number, key.minimum, key.maximum);
}

QString SettingsStore::read(const StringKey& key) const
{
    const QString fallback = key.defaultValue != nullptr ? QString::fromLatin1(key.defaultValue) : QString();
    const auto found = value(key.key());
    if (!found || !found->isString())
        return fallback;
    QString text = found->toString();
    if (key.emptyIsDefault && text.isEmpty())
        return fallback;
    // A stored caret shape of "beam" is refused and reads as "block". The fallback itself is not
    // tested, so a key's default should be a text its own filter accepts.
    if (key.accepts != nullptr && !key.accepts(text))
        return fallback;
    return text;
}

std::expected<void, SettingsError> SettingsStore::setValue(const QString& key, const QJsonValue& value)
{
    // The layers have no lock. The check runs only in builds with assertions enabled.
    Q_ASSERT(QThread::currentThread() == thread());
    if (!representable(value))
        return std::unexpected(SettingsError::notRepresentable);

    // Start from what is on disk now, so another process's keys survive this write.
    const FileRead read = readFile();
    QJsonObject base;
    switch (read.status) {
    // The write then starts from an empty object, so keys of a file removed meanwhile do not come
    // back.
    case FileRead::Status::missing:
        break;
    case FileRead::Status::read:
        base = read.object;
        break;
    case FileRead::Status::unreadable:
        // The disk offers nothing usable, so the file values last held in memory are carried into
        // the new file.
        base = file_;
        if (auto moved = moveUnreadableAside(read.problem); !moved) {
            // The value still takes effect for this run and observers hear of it, while the caller
            // gets cannotMoveAside and the file stays untouched.
            base.insert(key, value);
            replaceLayer(Layer::file, base);
            return moved;
        }
        break;
    }
    // An equal value needs no write, but the layer is still replaced, as the fresh read may have
    // brought in other keys. The status test matters after a move aside: the file is gone then and
    // has to be written even if the value is equal.
    if (read.status == FileRead::Status::read && base.constFind(key) != base.constEnd() && base.value(key) == value) {
        replaceLayer(Layer::file, base);
        return {};
    }
    base.insert(key, value);
    auto written = writeFile(base);
    // Done whether or not the write worked, so the new value holds for this run. Coming after the
    // write, it lets observers find a successful change already on disk.
    replaceLayer(Layer::file, base);
    return written;
}

void SettingsStore::registerDefaults(const QJsonObject& values)
{
    // Merged in a copy, so that replaceLayer can compare the old layer with the new one. Keys
    // registered earlier and not named now stay.
    QJsonObject merged = registered_;
    for (auto it = values.begin(); it != values.end(); ++it)
        merged.insert(it.key(), it.value());
    replaceLayer(Layer::registered, merged);
}

void SettingsStore::applyLaunchOverrides(const QJsonObject& values)
{
    QJsonObject merged = overrides_;
    for (auto it = values.begin(); it != values.end(); ++it)
        merged.insert(it.key(), it.value());
    replaceLayer(Layer::override, merged);
}

std::expected<void, SettingsError> SettingsStore::reload()
{
    const FileRead read = readFile();
    switch (read.status) {
    case FileRead::Status::missing:
        // A removed file empties the layer, and its keys fall back to registered values or the
        // readers' defaults.
        replaceLayer(Layer::file, {});
        return {};
    case FileRead::Status::read:
        replaceLayer(Layer::file, read.object);
        return {};
    // Unlike the constructor and setValue, this path leaves the file where it is; a later reload
    // can pick it up once it parses again.
    case FileRead::Status::unreadable:
        qCWarning(logSettings).noquote() << "cannot read" << filePath_ << "(" << read.problem
                                         << "); keeping the values read before";
        return std::unexpected(SettingsError::unreadable);
    }
    return {};
}

QMetaObject::Connection SettingsStore::observe(const QString& key, const QObject* context, std::function<void()> onChange)
{
    // Every observer's lambda runs for each changed key and drops the ones it did not ask for.
    return connect(this, &SettingsStore::valueChanged, context, [key, onChange = std::move(onChange)](const QString& changed) {
        if (changed == key)
            onChange();
    });
}

void SettingsStore::replaceLayer(Layer layer, QJsonObject values)
{
    QJsonObject& target = layer == Layer::override ? overrides_ : layer == Layer::file ? file_ : registered_;
    QSet<QString> touched;
    // These two loops collect the keys this layer loses, changes or gains. Only they can have a
    // new effective value, so the others need no lookup.
    for (auto it = target.begin(); it != target.end(); ++it) {
        const auto other = values.constFind(it.key());
        if (other == values.constEnd() || *other != it.value())
            touched.insert(it.key());
    }
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (!target.contains(it.key()))
            touched.insert(it.key());
    }
    if (touched.isEmpty()) {
        target = std::move(values);
        return;
    }

    // The old effective values must be taken before the assignment, because value() reads the
    // layer being replaced. If an override holds 14 and the file goes from 11 to 12, the key is
    // touched but value() gives 14 both times, so nothing is emitted.
    QList<QString> changed;
    QHash<QString, std::optional<QJsonValue>> before;
    for (const QString& key : touched)
        before.insert(key, value(key));
    target = std::move(values);
    for (const QString& key : touched) {
        // An absent key is an empty optional and differs from every stored value, so gaining a
        // stored false counts as a change even for readers whose default is false.
        if (value(key) != before.value(key))
            changed.append(key);
    }
    // Emitted in key order once every layer is in place, so observers read a consistent store.
    std::sort(changed.begin(), changed.end());
    // The list is local, so an observer may call setValue from here; that nested call emits its
    // own changes before this loop goes on.
    for (const QString& key : changed)
        Q_EMIT valueChanged(key);
}

SettingsStore::FileRead SettingsStore::readFile() const
{
    QFile file(filePath_);
    // Tested before opening, so that a file not yet made is told apart from one that exists but
    // cannot be opened.
    if (!file.exists())
        return { FileRead::Status::missing, {}, {} };
    if (!file.open(QIODevice::ReadOnly))
        return { FileRead::Status::unreadable, {}, file.errorString() };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // An empty file is a parse error too, so it counts as unreadable and not as missing.
    if (error.error != QJsonParseError::NoError)
        return { FileRead::Status::unreadable, {}, error.errorString() + QStringLiteral(" at offset ") + QString::number(error.offset) };
    if (!document.isObject())
        return { FileRead::Status::unreadable, {}, QStringLiteral("not a JSON object") };
    return { FileRead::Status::read, document.object(), {} };
}

std::expected<void, SettingsError> SettingsStore::moveUnreadableAside(const QString& problem)
{
    const QString aside = Platform::StateFile::keepAside(filePath_, QStringLiteral("settings"), problem);
    // An empty path means the move failed. setValue takes the error as its signal not to write.
    if (aside.isEmpty()) {
        qCWarning(logSettings).noquote() << "cannot move the unreadable" << filePath_ << "aside; it is not written over";
        return std::unexpected(SettingsError::cannotMoveAside);
    }
    qCWarning(logSettings).noquote() << "moved the unreadable" << filePath_ << "to" << aside;
    return {};
}

std::expected<void, SettingsError> SettingsStore::writeFile(const QJsonObject& object)
{
    // Only setValue calls this, with values from the file layer, which keeps overrides and
    // registered values out of the file.
    const auto written = Platform::StateFile::write(filePath_, QJsonDocument(object).toJson(QJsonDocument::Indented), QStringLiteral("settings"));
    if (!written) {
        qCWarning(logSettings).noquote() << "cannot write" << filePath_ << ":" << written.error().message();
        return std::unexpected(SettingsError::cannotWrite);
    }
    return {};
}

} // namespace Settings
