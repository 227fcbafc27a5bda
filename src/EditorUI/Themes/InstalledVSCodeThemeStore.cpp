/*
 * Keeps imported themes as files in one folder, fronted by an in-memory list and a cache of parsed
 * palettes. The constructor loads the index; afterwards install and remove change the list, the
 * cache and the theme's file, and have saveIndex write the whole list back. A lookup tries the
 * cache first, then reads and parses the file. Slugs are made by makeSlug, and isValidSlug runs
 * the same function again before a slug from a caller becomes a path to read or delete.
 */
#include "EditorUI/Themes/InstalledVSCodeThemeStore.h"

#include "EditorEngine/Themes/PaletteEditorTheme.h"
#include "EditorEngine/Themes/VSCodeThemeParser.h"
#include "Platform/StateFile.h"
#include "Unicode/Graphemes.h"

#include <QCollator>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

#include <unicode/uchar.h>

#include <algorithm>

Q_LOGGING_CATEGORY(logEditorThemes, "tolva.editorThemes", QtWarningMsg)

namespace EditorUI {

namespace {

const QString indexWhat = QStringLiteral("the list of imported themes");

} // namespace

InstalledVSCodeThemeStore& InstalledVSCodeThemeStore::shared()
{
    // The store is a child of the application object and is destroyed with it. The QPointer then
    // reads null, so a later call makes a new store instead of returning a dangling reference.
    static QPointer<InstalledVSCodeThemeStore> instance;
    if (instance.isNull())
        instance = new InstalledVSCodeThemeStore(std::nullopt, QCoreApplication::instance());
    return *instance;
}

QString InstalledVSCodeThemeStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/tolva/VSCodeThemes");
}

InstalledVSCodeThemeStore::InstalledVSCodeThemeStore(std::optional<QString> directory, QObject* parent)
    : QObject(parent)
    , directory_(directory.value_or(defaultDirectory()))
{
    QFile index(indexPath());
    // A missing index is the normal first start: the list is empty and indexUnreadable_ stays
    // false, so the first save has nothing to move aside.
    if (!index.exists())
        return;
    if (!index.open(QIODevice::ReadOnly)) {
        indexUnreadable_ = true;
        return;
    }
    auto decoded = InstalledVSCodeTheme::decodeIndex(index.readAll());
    if (!decoded) {
        qCWarning(logEditorThemes).noquote() << "the theme index" << indexPath() << "cannot be read; it starts empty";
        indexUnreadable_ = true;
        return;
    }
    themes_ = std::move(*decoded);
    sortThemes();
}

QString InstalledVSCodeThemeStore::indexPath() const
{
    return directory_ + QStringLiteral("/index.json");
}

QString InstalledVSCodeThemeStore::themePath(const QString& slug) const
{
    return directory_ + QLatin1Char('/') + slug + QStringLiteral(".json");
}

EditorEngine::EditorThemeRef InstalledVSCodeThemeStore::theme(const QString& slug)
{
    // The cache is asked before the slug is checked. That works because entries come from install,
    // under a slug it has just made, or from below, after data() has accepted the slug.
    if (const auto cached = themeCache_.constFind(slug); cached != themeCache_.constEnd())
        return *cached;
    const auto bytes = data(slug);
    if (!bytes)
        return nullptr;
    auto parsed = EditorEngine::VSCodeThemeParser::parse(*bytes);
    if (!parsed)
        return nullptr;
    auto theme = std::make_shared<const EditorEngine::PaletteEditorTheme>(parsed->palette);
    themeCache_.insert(slug, theme);
    return theme;
}

std::optional<QByteArray> InstalledVSCodeThemeStore::data(const QString& slug) const
{
    // The slug may come from a stored setting: only names the store could have made are read.
    if (!isValidSlug(slug))
        return std::nullopt;
    QFile file(themePath(slug));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::expected<void, QString> InstalledVSCodeThemeStore::ensureDirectory() const
{
    if (QFileInfo::exists(directory_))
        return {};
    if (!QDir().mkpath(directory_))
        return std::unexpected(QStringLiteral("Cannot create the folder %1.").arg(directory_));
    return {};
}

std::expected<void, QString> InstalledVSCodeThemeStore::saveIndex()
{
    if (auto made = ensureDirectory(); !made)
        return made;
    // An index that could not be read is kept under another name before the first write would
    // replace it. Its existence is checked again because it may have gone since the constructor
    // ran. The flag is cleared only once the file is out of the way, so after a failed move the
    // next save tries again and does not overwrite it.
    if (indexUnreadable_) {
        if (QFile::exists(indexPath())) {
            const QString aside = Platform::StateFile::keepAside(indexPath(), indexWhat, QStringLiteral("not a list of themes"));
            if (aside.isEmpty())
                return std::unexpected(QStringLiteral("The unreadable theme index %1 cannot be moved aside.").arg(indexPath()));
            qCWarning(logEditorThemes).noquote() << "moved the unreadable theme index to" << aside;
        }
        indexUnreadable_ = false;
    }
    if (const auto written = Platform::StateFile::write(indexPath(), InstalledVSCodeTheme::encodeIndex(themes_), indexWhat); !written)
        return std::unexpected(written.error().message());
    return {};
}

void InstalledVSCodeThemeStore::sortThemes()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Names that differ only in case compare as equal, and the stable sort leaves them in their
    // previous order, so a newly appended theme lands after its equals.
    std::stable_sort(themes_.begin(), themes_.end(), [&collator](const auto& a, const auto& b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

std::expected<InstalledVSCodeTheme, QString> InstalledVSCodeThemeStore::install(
    const EditorEngine::ParsedVSCodeTheme& parsed, const QByteArray& data, const QDateTime& installedAt)
{
    if (auto made = ensureDirectory(); !made)
        return std::unexpected(made.error());
    const QString slug = makeSlug(parsed.displayName);
    // The theme file is written before anything in memory changes, so a failure here returns with
    // the list, the cache and the index as they were.
    if (const auto written = Platform::AtomicFile::write(themePath(slug), data); !written)
        return std::unexpected(written.error().message());

    const auto entry = InstalledVSCodeTheme::make(slug, parsed.displayName, parsed.paletteKind, installedAt);
    // Different names can share a slug: "My Theme" and "my-theme!" both give "my-theme", so the
    // later import takes the place of the earlier one.
    themes_.removeIf([&slug](const InstalledVSCodeTheme& theme) { return theme.slug == slug; });
    themes_.append(entry);
    sortThemes();
    // The cache must hold the new palette before the signal goes out, because listeners redraw
    // their swatches during it and would otherwise find the palette of the replaced theme.
    themeCache_.insert(slug, std::make_shared<const EditorEngine::PaletteEditorTheme>(parsed.palette));
    Q_EMIT themesChanged();

    if (auto saved = saveIndex(); !saved)
        return std::unexpected(saved.error());
    return entry;
}

void InstalledVSCodeThemeStore::remove(const QString& slug)
{
    themes_.removeIf([&slug](const InstalledVSCodeTheme& theme) { return theme.slug == slug; });
    themeCache_.remove(slug);
    // The slug becomes part of a path, so a file is deleted only for a name makeSlug could give.
    // "../x" would come out as "x", differs, and deletes nothing.
    if (isValidSlug(slug))
        QFile::remove(themePath(slug));
    // A failed save is logged and not returned, and the signal still follows, since the list in
    // memory has already changed.
    if (auto saved = saveIndex(); !saved)
        qCWarning(logEditorThemes).noquote() << "cannot write the theme index:" << saved.error();
    Q_EMIT themesChanged();
}

QString InstalledVSCodeThemeStore::makeSlug(const QString& name)
{
    const QString lowered = name.toLower();
    // This view and the clusters below borrow the buffer of lowered, which therefore has to stay
    // alive and unchanged until the loop ends.
    const std::u16string_view text(reinterpret_cast<const char16_t*>(lowered.utf16()), size_t(lowered.size()));
    const std::vector<std::int32_t> bounds = Unicode::Graphemes::boundaries(text);
    QString replaced;
    replaced.reserve(lowered.size());
    // Neighbouring boundaries enclose one grapheme cluster, so a letter with its combining marks
    // is kept or replaced as a whole.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const QStringView cluster = QStringView(lowered).mid(bounds[i], bounds[i + 1] - bounds[i]);
        // A character is a letter or a number by its first code point.
        const char32_t first = cluster.toUcs4().value(0);
        const bool letter = u_hasBinaryProperty(UChar32(first), UCHAR_ALPHABETIC);
        // Any numeric type counts, not just decimal digits, so a character such as "½" is kept.
        const bool number = u_getIntPropertyValue(UChar32(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
        // A cluster can carry a path character after a prefixed letter; a file name never does.
        const bool pathSafe = !cluster.contains(QLatin1Char('/')) && !cluster.contains(QLatin1Char('\\'))
            && !cluster.contains(QLatin1Char('.')) && !cluster.contains(QChar(0));
        if ((letter || number) && pathSafe)
            replaced += cluster;
        else
            replaced += QLatin1Char('-');
    }
    // Splitting without empty parts removes hyphens at the ends and collapses runs. "Dark+ (v2)"
    // is "dark---v2-" at this point and leaves as "dark-v2".
    const QString slug = replaced.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    return slug.isEmpty() ? QStringLiteral("theme") : slug;
}

bool InstalledVSCodeThemeStore::isValidSlug(const QString& slug)
{
    // A slug is valid when makeSlug leaves it unchanged: "dark-v2" passes, while "Dark" and
    // "dark--v2" come back different and fail.
    return !slug.isEmpty() && makeSlug(slug) == slug;
}

} // namespace EditorUI
