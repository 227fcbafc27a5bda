/*
 * Turns link text into an existing file inside a root folder, with a line and column. resolve
 * takes the path out of a file URL, splits off a trailing location, expands the tilde and joins a
 * relative path to the root; only then does it check existence and containment. Each step works on
 * the text left by the one before, so their order matters.
 */
#include "Terminal/TerminalFileLinkResolver.h"

#include "Unicode/IcuRegex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <pwd.h>

namespace Terminal {

namespace {

// Borrows the string's buffer, so the string must outlive the view. Both count UTF-16 units, which
// lets match offsets slice the QString directly.
std::u16string_view view(const QString& text)
{
    return { reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()) };
}

// Digits beyond the range of int, such as 99999999999, give none.
std::optional<int> parseNumber(QStringView digits)
{
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// realpath of the path, or of its longest existing head with the rest appended.
QString resolvedPath(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    // Given a null buffer, realpath allocates the result, which has to be released with free.
    char* real = ::realpath(QFile::encodeName(clean).constData(), nullptr);
    if (!real)
        return clean;
    const QString result = QFile::decodeName(real);
    std::free(real);
    return result;
}

} // namespace

const Unicode::IcuRegex& TerminalFileLinkResolver::locationPattern()
{
    static const Unicode::IcuRegex pattern = [] {
        auto compiled = Unicode::IcuRegex::compile(u"^(.+?):(\\d+)(?::(\\d+))?$");
        if (!compiled)
            std::abort(); // a constant pattern: failing to compile is a programming error
        return std::move(*compiled);
    }();
    return pattern;
}

QString TerminalFileLinkResolver::expandTilde(const QString& path)
{
    if (!path.startsWith(QLatin1Char('~')))
        return path;
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    // For "~dev/x" the slash is at 4, so three characters from 1 give "dev"; without a slash, -1
    // takes all the rest.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        // The entry lives in storage that a later lookup may overwrite, so the folder is copied
        // out at once. An unknown user leaves the text as it was.
        const passwd* entry = ::getpwnam(QFile::encodeName(user).constData());
        if (!entry || !entry->pw_dir)
            return path;
        home = QFile::decodeName(entry->pw_dir);
    }
    return slash < 0 ? home : home + path.mid(slash);
}

std::optional<TerminalFileLinkResolver::Target> TerminalFileLinkResolver::resolve(const QString& linkText,
    const QUrl& root)
{
    QString pathText = linkText;
    const QUrl asUrl(linkText, QUrl::StrictMode);
    // Decoding turns "%20" back into a space. A location at the end of the URL's path stays in the
    // text for the pattern below.
    if (asUrl.isValid() && asUrl.scheme() == QStringLiteral("file"))
        pathText = asUrl.path(QUrl::FullyDecoded);

    int line = 1;
    int column = 1;
    // The regex copy keeps its own matcher: the shared pattern stays read-only.
    const Unicode::IcuRegex pattern = locationPattern();
    // "src/a.cpp:12:5" splits into "src/a.cpp", 12 and 5; without a column the third group is
    // empty.
    if (const auto groups = pattern.firstMatchGroups(view(pathText))) {
        const auto& g = *groups;
        const QStringView lineDigits = QStringView(pathText).sliced(g[2]->start, g[2]->length);
        // When the line number does not fit an int, the text stays whole, suffix included, and the
        // position stays 1:1.
        if (const auto parsedLine = parseNumber(lineDigits)) {
            // Lines and columns count from 1, so ":0" becomes 1.
            line = std::max(1, *parsedLine);
            if (g.size() > 3 && g[3]) {
                const auto parsedColumn = parseNumber(QStringView(pathText).sliced(g[3]->start, g[3]->length));
                column = parsedColumn && *parsedColumn >= 1 ? *parsedColumn : 1;
            }
            pathText = pathText.sliced(g[1]->start, g[1]->length);
        }
    }

    const QString expanded = expandTilde(pathText);
    // Cleaning can climb out of the root, as "../x" does; isInside refuses such a path below.
    const QString candidatePath = expanded.startsWith(QLatin1Char('/'))
        ? QDir::cleanPath(expanded)
        : QDir::cleanPath(root.toLocalFile() + QLatin1Char('/') + expanded);
    const QFileInfo info(candidatePath);
    if (!info.exists() || info.isDir())
        return std::nullopt;
    const QUrl candidate = QUrl::fromLocalFile(candidatePath);
    if (!isInside(candidate, root))
        return std::nullopt;
    return Target { candidate, line, column };
}

bool TerminalFileLinkResolver::isInside(const QUrl& candidate, const QUrl& root)
{
    const QString rootPath = resolvedPath(root.toLocalFile());
    const QString path = resolvedPath(candidate.toLocalFile());
    // A root that is not a local file URL gives an empty path and contains nothing.
    if (rootPath.isEmpty() || path.isEmpty())
        return false;
    if (path == rootPath)
        return true;
    // The closing slash keeps "/work/app2/x" from passing as inside "/work/app". The root "/"
    // already ends in one.
    const QString prefix = rootPath.endsWith(QLatin1Char('/')) ? rootPath : rootPath + QLatin1Char('/');
    return path.startsWith(prefix);
}

} // namespace Terminal
