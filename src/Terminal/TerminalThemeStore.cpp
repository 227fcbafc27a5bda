/*
 * Turns a property-list colour preset into a theme, keeps it as a JSON file and builds the colour
 * profile a pane draws with. An import parses the bytes, reads the colours as 0 to 255 channels
 * and writes the file once they have all been accepted. On the way back the selected name comes
 * from the settings, its file is decoded strictly, and any failure on that path leads to a
 * built-in profile. The folder and the settings are the shared state; no theme is cached, so each
 * lookup reads the disk again.
 */
#include "Terminal/TerminalThemeStore.h"

#include "Platform/AtomicFile.h"

#include "Settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Terminal {

namespace {

// Lets a unique_ptr own a parsed tree, so that each early return of the import frees it. Nodes
// looked up inside the tree belong to it and must not be freed on their own.
struct PlistFree {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistRoot = std::unique_ptr<void, PlistFree>;

QJsonObject colorJson(const TerminalThemeStore::StoredColor& color)
{
    return { { "r", color.r }, { "g", color.g }, { "b", color.b } };
}

// Accepts an object whose three channels are all whole numbers from 0 to 255; one bad channel
// rejects the whole colour.
std::optional<TerminalThemeStore::StoredColor> colorFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    TerminalThemeStore::StoredColor color;
    int* channels[] = { &color.r, &color.g, &color.b };
    const char* keys[] = { "r", "g", "b" };
    for (int i = 0; i < 3; ++i) {
        const QJsonValue channel = object.value(QLatin1String(keys[i]));
        const double number = channel.toDouble(-1);
        // A missing or non-numeric channel fails the isDouble test, and 12.5 fails the floor test.
        // The range is checked before the cast, so the int conversion below cannot overflow.
        if (!channel.isDouble() || number != std::floor(number) || number < 0 || number > 255)
            return std::nullopt;
        *channels[i] = int(number);
    }
    return color;
}

// Widens a real or integer node to double. A null node, which is what a lookup of a missing key
// gives, yields none, so callers can pass lookups straight in.
std::optional<double> numberOf(plist_t node)
{
    if (!node)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        // NaN would pass through componentByte as 0 and turn a broken component into a plausible
        // dark one. Infinities go on and are clamped there.
        if (std::isnan(value))
            return std::nullopt;
        return value;
    }
    // A component written as the integer 1 arrives here rather than as a real, and ends up as 255.
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return double(value);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QString TerminalThemeError::message() const
{
    switch (kind) {
    case Kind::missingAnsiColor:
        return QStringLiteral("The theme is missing 'Ansi %1 Color'.").arg(index);
    case Kind::notAPlist:
        return QStringLiteral("The file is not a valid .itermcolors property list.");
    case Kind::missingCoreColors:
        return QStringLiteral("The theme is missing its foreground/background colors.");
    case Kind::parseError:
    case Kind::fileError:
        return detail;
    }
    // Reached when kind holds a value outside the enumerators; the switch has no default.
    return detail;
}

// ---- Stored themes -----------------------------------------------------------------------------------

QString TerminalThemeStore::StoredTheme::colorFGBG() const
{
    // Weights green most and blue least, on the stored bytes without gamma correction. A grey of
    // 127 gives about 0.498 and counts as dark; 128 gives about 0.502 and counts as light.
    const double luminance = (0.2126 * background.r + 0.7152 * background.g + 0.0722 * background.b) / 255.0;
    return luminance < 0.5 ? QStringLiteral("15;0") : QStringLiteral("0;15");
}

QByteArray TerminalThemeStore::StoredTheme::toJson() const
{
    QJsonArray palette;
    for (const auto& color : ansi)
        palette.append(colorJson(color));
    const QJsonObject object {
        { "name", name },
        { "foreground", colorJson(foreground) },
        { "background", colorJson(background) },
        { "caret", colorJson(caret) },
        { "caretText", colorJson(caretText) },
        { "ansi", palette },
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Inverse of toJson, all or nothing: a missing key, a wrong type or one invalid colour gives none,
// never a half-filled theme.
std::optional<TerminalThemeStore::StoredTheme> TerminalThemeStore::StoredTheme::fromJson(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    StoredTheme theme;
    if (!object.value("name").isString() || !object.value("ansi").isArray())
        return std::nullopt;
    theme.name = object.value("name").toString();
    const auto foreground = colorFromJson(object.value("foreground"));
    const auto background = colorFromJson(object.value("background"));
    const auto caret = colorFromJson(object.value("caret"));
    const auto caretText = colorFromJson(object.value("caretText"));
    if (!foreground || !background || !caret || !caretText)
        return std::nullopt;
    theme.foreground = *foreground;
    theme.background = *background;
    theme.caret = *caret;
    theme.caretText = *caretText;
    for (const QJsonValue& entry : object.value("ansi").toArray()) {
        const auto color = colorFromJson(entry);
        if (!color)
            return std::nullopt;
        theme.ansi.push_back(*color);
    }
    return theme;
}

// ---- The store ------------------------------------------------------------------------------------------

TerminalThemeStore TerminalThemeStore::standard()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return TerminalThemeStore(data + QStringLiteral("/tolva/TerminalThemes"), Settings::SettingsStore::standard());
}

// Keeps a pointer to the settings without owning them, so they must outlive the store and its
// copies.
TerminalThemeStore::TerminalThemeStore(QString themesDirectory, Settings::SettingsStore& settings)
    : directory_(std::move(themesDirectory))
    , settings_(&settings)
{
}

std::expected<QString, QString> TerminalThemeStore::themesDirectory() const
{
    // mkpath also succeeds when the folder already exists, so this can run before every use.
    if (!QDir().mkpath(directory_))
        return std::unexpected(QStringLiteral("The folder \"%1\" could not be created.").arg(directory_));
    return directory_;
}

QStringList TerminalThemeStore::storedThemeNames() const
{
    const auto folder = themesDirectory();
    if (!folder)
        return {};
    QStringList names;
    for (const QFileInfo& entry : QDir(*folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The suffix test is case-sensitive. Only the last suffix is cut, so "Solar.dark.json"
        // lists as "Solar.dark", the name the import gave it.
        if (entry.suffix() == QStringLiteral("json"))
            names << entry.completeBaseName();
    }
    std::sort(names.begin(), names.end());
    return names;
}

int TerminalThemeStore::componentByte(double component)
{
    // Written as a negated comparison so that NaN also gives 0 instead of reaching the cast.
    // Truncation makes 0.5 × 255 = 127.5 into 127.
    if (!(component > 0))
        return 0;
    return int(std::min(component, 1.0) * 255);
}

std::optional<TerminalThemeStore::StoredColor> TerminalThemeStore::readColor(const void* presetDictionary, const char* key)
{
    // The cast is there because the library takes a non-const node; the dictionary is only read.
    // The entry found stays owned by the tree.
    plist_t entry = plist_dict_get_item(const_cast<void*>(presetDictionary), key);
    if (!entry || plist_get_node_type(entry) != PLIST_DICT)
        return std::nullopt;
    const auto red = numberOf(plist_dict_get_item(entry, "Red Component"));
    const auto green = numberOf(plist_dict_get_item(entry, "Green Component"));
    const auto blue = numberOf(plist_dict_get_item(entry, "Blue Component"));
    if (!red || !green || !blue)
        return std::nullopt;
    return StoredColor { componentByte(*red), componentByte(*green), componentByte(*blue) };
}

std::expected<QString, TerminalThemeError> TerminalThemeStore::importITermColors(const QString& presetPath) const
{
    using Kind = TerminalThemeError::Kind;
    QFile file(presetPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(TerminalThemeError { Kind::fileError, 0,
            QStringLiteral("The file \"%1\" could not be read: %2").arg(QFileInfo(presetPath).fileName(), file.errorString()) });
    const QByteArray bytes = file.readAll();

    plist_t parsed = nullptr;
    // The parser takes a 32-bit length, so a larger file would have its size cut by the cast.
    // Empty and oversized files skip the parser, leave the pointer null and are reported as parse
    // errors.
    if (!bytes.isEmpty() && bytes.size() <= std::numeric_limits<uint32_t>::max())
        plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &parsed);
    const PlistRoot root(parsed);
    if (!root)
        return std::unexpected(TerminalThemeError { Kind::parseError, 0,
            QStringLiteral("The file \"%1\" couldn't be read because it isn't in the correct format.")
                .arg(QFileInfo(presetPath).fileName()) });
    // Well-formed data with another root, such as an array, stops here, because the colour lookups
    // need a dictionary.
    if (plist_get_node_type(root.get()) != PLIST_DICT)
        return std::unexpected(TerminalThemeError { Kind::notAPlist });

    StoredTheme theme;
    // Palette entries are appended in index order, so position n in the vector is colour n. The
    // first unreadable one ends the import and its index goes into the error.
    for (int n = 0; n < 16; ++n) {
        const QByteArray key = "Ansi " + QByteArray::number(n) + " Color";
        const auto color = readColor(root.get(), key.constData());
        if (!color)
            return std::unexpected(TerminalThemeError { Kind::missingAnsiColor, n });
        theme.ansi.push_back(*color);
    }
    const auto foreground = readColor(root.get(), "Foreground Color");
    const auto background = readColor(root.get(), "Background Color");
    if (!foreground || !background)
        return std::unexpected(TerminalThemeError { Kind::missingCoreColors });
    theme.name = QFileInfo(presetPath).completeBaseName();
    theme.foreground = *foreground;
    theme.background = *background;
    // The cursor colours are optional: the caret falls back to the text colour and the text under
    // it to the background, which keeps that text legible.
    theme.caret = readColor(root.get(), "Cursor Color").value_or(*foreground);
    theme.caretText = readColor(root.get(), "Cursor Text Color").value_or(*background);

    // The folder is touched only after every required colour was read, so a rejected preset leaves
    // nothing on disk.
    const auto folder = themesDirectory();
    if (!folder)
        return std::unexpected(TerminalThemeError { Kind::fileError, 0, folder.error() });
    if (const auto written = Platform::AtomicFile::write(*folder + QLatin1Char('/') + theme.name + QStringLiteral(".json"), theme.toJson()); !written)
        return std::unexpected(TerminalThemeError { Kind::fileError, 0,
            QStringLiteral("The theme \"%1\" could not be saved: %2").arg(theme.name, written.error().message()) });
    return theme.name;
}

// A theme name is a file name in the folder, nothing more: the selection it may come from is
// outside input (a hand-edited settings file, a launch override).
bool TerminalThemeStore::isThemeName(const QString& name)
{
    // The name is joined to the folder path, so a slash could lead out of it: "../x" is refused,
    // while "my.theme" passes.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != u"." && name != u"..";
}

void TerminalThemeStore::deleteTheme(const QString& name) const
{
    if (!isThemeName(name))
        return;
    const auto folder = themesDirectory();
    if (!folder)
        return;
    QFile::remove(*folder + QLatin1Char('/') + name + QStringLiteral(".json"));
    if (selectedThemeName() == name)
        setSelectedThemeName(std::nullopt);
}

std::optional<TerminalThemeStore::StoredTheme> TerminalThemeStore::storedTheme(const QString& name) const
{
    if (!isThemeName(name))
        return std::nullopt;
    // Uses the path directly instead of themesDirectory(), so looking up a theme does not create
    // the folder.
    QFile file(directory_ + QLatin1Char('/') + name + QStringLiteral(".json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads at most 1 MiB (1 << 20 bytes), which bounds the memory a huge file can take.
    return StoredTheme::fromJson(file.read(1 << 20));
}

std::optional<TerminalThemeStore::StoredTheme> TerminalThemeStore::selectedTheme() const
{
    const auto name = selectedThemeName();
    if (!name)
        return std::nullopt;
    // The name from the settings passes the isThemeName check in storedTheme before it becomes a
    // path.
    return storedTheme(*name);
}

std::optional<QString> TerminalThemeStore::selectedThemeName() const
{
    const QString name = settings_->stringValue(QLatin1String(selectionKey));
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

void TerminalThemeStore::setSelectedThemeName(const std::optional<QString>& name) const
{
    (void)settings_->setValue(QLatin1String(selectionKey), name.value_or(QString()));
}

// ---- Profiles --------------------------------------------------------------------------------------------

TerminalColorProfile TerminalThemeStore::makeProfile(const StoredTheme& theme)
{
    // Stored channels are plain ints and a caller may build a theme by hand. Without the clamp,
    // 300 would wrap to 44 in eight bits.
    const auto color = [](const StoredColor& c) {
        return TerminalProfileColor { std::uint8_t(std::clamp(c.r, 0, 255)), std::uint8_t(std::clamp(c.g, 0, 255)),
            std::uint8_t(std::clamp(c.b, 0, 255)), 1.0 };
    };
    TerminalColorProfile profile;
    profile.foregroundColor = color(theme.foreground);
    profile.backgroundColor = color(theme.background);
    profile.caretColor = color(theme.caret);
    profile.caretTextColor = color(theme.caretText);
    profile.ansiColors.reserve(theme.ansi.size());
    for (const StoredColor& entry : theme.ansi)
        profile.ansiColors.push_back(color(entry));
    profile.colorFGBG = theme.colorFGBG();
    return profile;
}

TerminalColorProfile TerminalThemeStore::colorProfile(bool isDark) const
{
    // A readable selected theme wins before isDark is looked at; the flag only picks the fallback.
    if (const auto theme = selectedTheme())
        return makeProfile(*theme);
    return isDark ? TerminalColorProfile::dark() : TerminalColorProfile::light();
}

} // namespace Terminal
