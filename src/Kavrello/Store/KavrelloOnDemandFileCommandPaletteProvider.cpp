/*
 * Finds files by name for the palette by walking the workspace's folders when a query comes in. A
 * query first tries to filter the hits of the last complete walk; otherwise a new walk runs on the
 * executor, and its result is posted back to the thread of the context object, which stores the
 * cache and then finishes the future. A shared counter numbers the walks, so a newer walk or the
 * destructor makes an older one stop. Paths are matched as raw bytes, and only hits are turned
 * into palette items.
 */
#include "Kavrello/Store/KavrelloOnDemandFileCommandPaletteProvider.h"

#include "DomainCoding/RawValues.h"
#include "EditorDomain/EditorLanguageIdentifier.h"
#include "FileSystemInfrastructure/LinkedWorktree.h"
#include "TerminalDomain/StandardizedUrl.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingConfiguration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Kavrello {

namespace {

using CommandPalette::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteAction;
using CommandPaletteDomain::CommandPaletteItemKind;
using CommandPaletteDomain::CommandPaletteMode;
namespace fs = std::filesystem;

QString symbolFor(const QString& language)
{
    if (language == u"swift")
        return QStringLiteral("swift");
    if (language == u"typescript" || language == u"typescriptReact" || language == u"javascript" || language == u"javascriptReact")
        return QStringLiteral("curlybraces");
    if (language == u"python")
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    if (language == u"markdown")
        return QStringLiteral("doc.richtext");
    return QStringLiteral("doc.text");
}

// Whether the bytes hold the lower-cased needle, ignoring ASCII case; a text with other
// characters is compared as Unicode text.
bool containsFolded(std::string_view haystack, const std::string& needleBytes, const QString& needle)
{
    // Byte-wise case folding is right only for ASCII, so one non-ASCII byte on either side sends
    // the comparison to QString, whose toLower also folds letters such as É.
    const auto isAscii = [](std::string_view bytes) {
        return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    if (!isAscii(haystack) || !isAscii(needleBytes))
        return QFile::decodeName(QByteArray(haystack.data(), qsizetype(haystack.size()))).toLower().contains(needle);
    // Only the path's bytes are folded, since the needle arrives in lower case: "README.md"
    // matches "readme", but a needle of "README" would match nothing.
    const auto found = std::search(haystack.begin(), haystack.end(), needleBytes.begin(), needleBytes.end(),
        [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
    // Searching for an empty needle in an empty text returns the end, so the second test is what
    // makes an empty needle match there too.
    return found != haystack.end() || needleBytes.empty();
}

// Tests the title and subtitle that fileItem fills in, which cover the same relative path that
// walk matched. The two tests must agree, or a reused walk would give other hits than a fresh one.
bool matches(const CommandPaletteItem& item, const QString& needle)
{
    return item.title.toLower().contains(needle) || (item.subtitle && item.subtitle->toLower().contains(needle));
}

} // namespace

KavrelloOnDemandFileCommandPaletteProvider::KavrelloOnDemandFileCommandPaletteProvider(RootsProvider rootsProvider, Executor executor)
    : rootsProvider_(std::move(rootsProvider))
    , executor_(executor ? std::move(executor) : [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); })
    , context_(std::make_unique<QObject>())
    , generation_(std::make_shared<std::atomic<quint64>>(0))
{
}

KavrelloOnDemandFileCommandPaletteProvider::~KavrelloOnDemandFileCommandPaletteProvider()
{
    // A walk still running stops at its next entry.
    generation_->fetch_add(1);
}

QFuture<QList<CommandPaletteItem>> KavrelloOnDemandFileCommandPaletteProvider::items(const CommandPalette::CommandPaletteQuery& query)
{
    if (query.mode != CommandPaletteMode::files)
        return QtFuture::makeReadyFuture(QList<CommandPaletteItem> {});
    const QString needle = query.text.trimmed().toLower();
    // Counted after trimming: " a " is one character and gives no hits, without a walk.
    if (needle.size() < 2)
        return QtFuture::makeReadyFuture(QList<CommandPaletteItem> {});
    QStringList roots;
    for (const QUrl& root : rootsProvider_ ? rootsProvider_() : QList<QUrl> {})
        roots.append(TerminalDomain::standardizedUrl(root).path());
    if (roots.isEmpty())
        return QtFuture::makeReadyFuture(QList<CommandPaletteItem> {});
    // The order of the roots is part of the signature, because it decides which root a shared file
    // is listed under.
    const QString signature = roots.join(u'|');

    // A path that contains the longer needle also contains its beginning, so filtering is enough
    // if the earlier walk saw everything. After "ma" with 40 hits, "main" filters those 40; after
    // "ma" stopped at 120 hits, "main" walks again, as its files may lie beyond the cut. The cache
    // keeps the shorter needle, so going back to "ma" reuses it as well.
    if (walkCache_ && walkCache_->rootsSignature == signature && walkCache_->isExhaustive && needle.startsWith(walkCache_->needle)) {
        QList<CommandPaletteItem> kept;
        for (const CommandPaletteItem& item : walkCache_->items) {
            if (matches(item, needle))
                kept.append(item);
        }
        return QtFuture::makeReadyFuture(kept);
    }

    ++walkCount_;
    // fetch_add returns the old value, so adding 1 gives this walk's own number. With the counter
    // at 4 this walk is 5; the next one raises the counter to 6, and walk 5 then sees a different
    // number and stops.
    const quint64 generation = generation_->fetch_add(1) + 1;
    auto promise = std::make_shared<QPromise<QList<CommandPaletteItem>>>();
    QFuture<QList<CommandPaletteItem>> future = promise->future();
    promise->start();
    // The worker holds its own share of the counter, so it can still compare numbers after the
    // provider is destroyed. The walk is static and does not use `this`; only the step queued to
    // the context does, and it is discarded together with the context.
    executor_([this, promise, roots, needle, signature, generation, counter = generation_,
                                             context = QPointer<QObject>(context_.get())] {
        const auto isCancelled = [&] { return counter->load() != generation || promise->isCanceled(); };
        QList<CommandPaletteItem> found = walk(roots, needle, isCancelled);
        const bool cancelled = isCancelled();
        // The cache is the main thread's: the result goes there before the future finishes.
        const bool posted = QMetaObject::invokeMethod(
            context.data(),
            [this, promise, found, cancelled, needle, signature] {
                // A cancelled walk is not cached, because its hits are only part of the answer. A
                // list that reached the limit is cached as incomplete, even if exactly 120 files
                // matched, since the walk stopped there without looking further.
                if (!cancelled)
                    walkCache_ = WalkCache { needle, signature, found, found.size() < resultLimit };
                promise->addResult(found);
                promise->finish();
            },
            Qt::QueuedConnection);
        if (!posted) {
            // The provider went away: finish with what was found.
            promise->addResult(found);
            promise->finish();
        }
    });
    return future;
}

QList<CommandPaletteItem> KavrelloOnDemandFileCommandPaletteProvider::walk(const QStringList& roots, const QString& needle,
    const CancelCheck& isCancelled)
{
    QList<CommandPaletteItem> results;
    results.reserve(80);
    // Entries are matched on their bytes: most names are ASCII, and building a text for each of
    // 100,000 files that do not match would cost more than the walk itself.
    const std::string needleBytes = needle.toUtf8().toStdString();
    // With a single root no path can come up twice, so the set of seen paths is kept only for
    // several roots, which may lie inside each other.
    const bool overlapping = roots.size() > 1;
    std::unordered_set<std::string> seen;
    for (const QString& root : roots) {
        if (isCancelled() || results.size() >= resultLimit)
            break;
        // The folders the workspace index leaves out, and those the root's ignore files name.
        std::unordered_set<std::string> skip;
        // Rebuilt for each root, because the ignore files differ. Names are stored in the file
        // system's encoding, so they can be compared with entry names without decoding.
        for (const QString& name : WorkspaceIndexingDomain::WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames())
            skip.insert(QFile::encodeName(name).toStdString());
        for (const QString& name : ignoredFolderNames(root))
            skip.insert(QFile::encodeName(name).toStdString());
        const QString rootName = QFileInfo(root).fileName();
        // The trailing slash belongs to the prefix: for root "/home/p", "/home/p/src/a.cpp"
        // becomes "src/a.cpp" and not "/src/a.cpp".
        const std::string prefix = QFile::encodeName(root.endsWith(u'/') ? root : root + u'/').toStdString();
        std::error_code error;
        fs::recursive_directory_iterator it(QFile::encodeName(root).toStdString(), fs::directory_options::skip_permission_denied, error);
        // A root that cannot be opened is passed over, and the others are still walked.
        if (error)
            continue;
        // increment takes an error code, where ++ would throw. A failure ends the walk of this
        // root and keeps the hits found so far.
        for (const fs::recursive_directory_iterator end; it != end; it.increment(error)) {
            if (error)
                break;
            if (isCancelled())
                return results;
            const fs::directory_entry& entry = *it;
            // The entry itself, not what a link points at: links are neither followed nor listed.
            // The types come with the directory listing: no file is looked at on its own.
            std::error_code statusError;
            const bool isLink = entry.is_symlink(statusError);
            if (statusError || isLink)
                continue;
            const std::string& path = entry.path().native();
            const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
            // Folders are never hits themselves. The pruning has to happen before the next
            // increment, which is the step that would enter the folder; it applies to a skipped
            // name at any depth, but not to the root itself.
            if (entry.is_directory(statusError)) {
                // A worktree made inside the root is a workspace of its own.
                if (skip.contains(std::string(name)) || FileSystemInfrastructure::isLinkedWorktree(path))
                    it.disable_recursion_pending();
                continue;
            }
            // git's own link file, in a worktree or a submodule, is no file of the project.
            if (name == ".DS_Store" || name == ".git" || statusError || !entry.is_regular_file(statusError) || statusError)
                continue;
            // With roots "/a" and "/a/b", the file "/a/b/c.txt" is listed under "/a" and dropped
            // the second time. If "/a" pruned the folder "b", its files were never seen there, and
            // the root "/a/b" still lists them.
            if (overlapping && !seen.insert(path).second)
                continue;
            const std::string_view relative
                = path.starts_with(prefix) ? std::string_view(path).substr(prefix.size()) : std::string_view(path);
            // The name is the relative path's last part: one test covers both.
            if (!containsFolded(relative, needleBytes, needle))
                continue;
            const QString filePath = QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
            results.append(fileItem(filePath, QFile::decodeName(QByteArray(relative.data(), qsizetype(relative.size()))), rootName));
            if (results.size() >= resultLimit)
                return results;
        }
    }
    return results;
}

QSet<QString> KavrelloOnDemandFileCommandPaletteProvider::ignoredFolderNames(const QString& root)
{
    QSet<QString> names;
    for (const char* fileName : { ".gitignore", ".ignore", ".rgignore" }) {
        QFile file(QDir(root).filePath(QString::fromLatin1(fileName)));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QString& rawLine : text.split(u'\n', Qt::SkipEmptyParts)) {
            const QString line = rawLine.trimmed();
            // Comments are dropped, and so are "!" lines: a negated pattern does not bring a
            // folder back that another line names.
            if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'!'))
                continue;
            QString trimmed = line;
            while (trimmed.startsWith(u'/'))
                trimmed.remove(0, 1);
            while (trimmed.endsWith(u'/'))
                trimmed.chop(1);
            // Only the last part of a pattern is kept, so "/build/" gives "build" and
            // "packages/app/dist" gives "dist", which then prunes folders of that name anywhere
            // under the root. "*.log" is dropped for its star. A file name may get into the set
            // too, without effect, as walk looks up only folders.
            const QStringList parts = trimmed.split(u'/', Qt::SkipEmptyParts);
            if (parts.isEmpty() || parts.last().contains(u'*'))
                continue;
            names.insert(parts.last());
        }
    }
    return names;
}

CommandPaletteItem KavrelloOnDemandFileCommandPaletteProvider::fileItem(const QString& path, const QString& relativePath, const QString& rootName)
{
    const QString language = DomainCoding::rawValue(EditorDomain::detectLanguage(QUrl::fromLocalFile(path)));
    CommandPaletteItem item;
    // Made from the full path, so the same file has the same id in each walk.
    item.id = { QStringLiteral("ondemand-file:") + path };
    item.title = QFileInfo(path).fileName();
    item.subtitle = relativePath;
    item.detail = rootName;
    item.systemImage = symbolFor(language);
    item.kind = CommandPaletteItemKind::file;
    item.action = CommandPaletteAction::openFile(path);
    item.keywords = { relativePath, path, language };
    return item;
}

} // namespace Kavrello
