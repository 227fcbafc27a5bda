// What reading a large workspace costs: indexing a generated tree of 100,000 source files (with the
// application's configuration, with a warm symbol cache, and the whole tree), a whole-tree text
// search beside ripgrep reading the same files, and the file-change watcher's latency and set-up.
//
// The tree holds no ignore file, no ignored names and no binary or large files, so every reader
// sees the same files. A second tree of 30,000 files in a repository with ignore files at every
// level times what the file tree's listings and the search's walk pay for the ignore rules.
// Prints its figures; nothing here is a pass or fail.
//
//   WorkspaceFilesBench [files]        (100000 by default)
#include "FileSystemInfrastructure/FileChangeWatcher.h"
#include "FileSystemInfrastructure/LocalFileSystemService.h"
#include "WorkspaceIndexing/LocalWorkspaceFileIndexer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>

using namespace WorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using FileSystemInfrastructure::FileChangeWatcher;
using FileSystemInfrastructure::LocalFileSystemService;
using Clock = std::chrono::steady_clock;

namespace {

// The planted words: the case-sensitive query finds 40 lines, the case-insensitive one 70.
constexpr const char* SensitiveQuery = "QuokkaZebra";
constexpr const char* InsensitiveQuery = "quokkazebra";

// Each %1 in the declarations becomes the file's index, so the symbols of two files in the same
// language have different names.
struct Language {
    const char* extension;
    const char* declarations; // a few lines the symbol patterns find
};

const Language Languages[] = {
    { "py", "class Model%1:\n    def run%1(self):\n        return %1\n\nasync def load%1():\n    pass\n" },
    { "ts", "export class Store%1 {}\nexport interface Shape%1 { x: number }\nexport type Id%1 = string\nexport const limit%1 = 10\n" },
    { "tsx", "export default function View%1() { return null }\nconst size%1 = 4\n" },
    { "js", "async function fetch%1() {}\nclass Cache%1 {}\nlet counter%1 = 0\n" },
    { "c", "struct point%1 {\n    int x, y;\n};\nenum mode%1 { A, B };\nstatic int helper%1(void) { return 0; }\n" },
    { "cpp", "class Widget%1 {\npublic:\n    void paint();\n};\nenum class Color%1 { Red };\n" },
    { "swift", "public final class Controller%1: Base {\n    static func make%1() {}\n    private var state%1 = 0\n}\nstruct Value%1 {}\n" },
    { "kt", "data class Point%1(val x: Int)\nfun compute%1() = 1\ninterface Port%1\n" },
    { "java", "public class Service%1 {\n    private int count;\n}\npublic enum Kind%1 { ONE }\n" },
    { "cs", "internal static class Util%1 {\n}\npublic interface IThing%1 {}\n" },
    { "md", "# Section %1\n\nSome words about the module.\n" },
    { "json", "{ \"name\": \"item%1\", \"value\": %1 }\n" },
};

// Builds one file's text from its index and the shared generator. The generator is taken by
// reference and moves on with each call, so the result depends on how many files were made before
// it.
QByteArray contents(int index, std::mt19937& random)
{
    // The languages take turns by index: with 12 entries, file 14 gets entry 14 % 12 = 2, tsx.
    // generateTree() picks the extension with the same expression, so text and extension agree.
    const Language& language = Languages[index % std::size(Languages)];
    QByteArray text = QString::fromLatin1(language.declarations).arg(index).toUtf8();
    // Filler lines up to about 1.5 KB; every tenth file holds non-ASCII text, so the search's
    // Unicode path is part of the run.
    const int filler = 20 + static_cast<int>(random() % 30);
    for (int line = 0; line < filler; ++line) {
        text += "    value = compute(value, ";
        text += QByteArray::number(static_cast<int>(random() % 100000));
        text += ") // keep going\n";
    }
    if (index % 10 == 3)
        text += "// caf\xc3\xa9 na\xc3\xafve \xe6\x97\xa5\xe6\x9c\xac\n";
    return text;
}

// 50 packages of 40 modules of files; returns the relative paths in creation order.
QStringList generateTree(const QString& root, int fileCount)
{
    // The fixed seed gives the same sequence of numbers in every run, so runs with the same file
    // count read identical trees and their figures can be compared.
    std::mt19937 random(7);
    QStringList paths;
    const int perFolder = 50;
    for (int i = 0; i < fileCount; ++i) {
        const int folder = i / perFolder;
        // File 2345 is in folder 2345 / 50 = 46, which is package 46 / 40 = 1 and module 46 % 40 =
        // 6, and its language is 2345 % 12 = 5: pkg1/mod6/file2345.cpp.
        const QString relative = QStringLiteral("pkg%1/mod%2/file%3.%4")
                                     .arg(folder / 40)
                                     .arg(folder % 40)
                                     .arg(i)
                                     .arg(QLatin1String(Languages[i % std::size(Languages)].extension));
        // Files are made folder by folder, so the directory is created once, at the first of its
        // 50 files. The section() call cuts the file name off the relative path.
        if (i % perFolder == 0)
            QDir().mkpath(root + u'/' + relative.section(u'/', 0, -2));
        QByteArray text = contents(i, random);
        // Plant the queries: 40 files with the exact word, 30 more in other cases.
        if (i % (fileCount / 40) == 5)
            text += QByteArray("    // see ") + SensitiveQuery + " for details\n";
        else if (i % (fileCount / 30) == 11)
            text += "    // QUOKKAZEBRA and more\n";
        const int fd = ::open(QFile::encodeName(root + u'/' + relative).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A short write ends the run like a failed open, because a truncated file could lose the
        // planted line at its end and change the match counts.
        if (fd < 0 || ::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(relative));
            std::exit(1);
        }
        ::close(fd);
        paths.append(relative);
    }
    return paths;
}

double millisecondsSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Processor time used so far by this process's threads, or by its reaped children.
double processorMilliseconds(int who)
{
    struct rusage usage {};
    ::getrusage(who, &usage);
    // User and system time are added, both in milliseconds: 2 s and 500000 us count as 2000 + 500
    // = 2500 ms.
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Wall and processor time of one run, in milliseconds. On a busy machine the wall time mostly
// measures the wait for a processor; the processor time is what the work itself costs.
struct Timing {
    // Larger than any real run, so the first timing always replaces it.
    double wall = 1e300;
    double processor = 0;
};

// The fastest of `runs` timings of `work`; `who` says whose processor time counts.
template <typename Work>
Timing fastest(int runs, Work&& work, int who = RUSAGE_SELF)
{
    Timing best;
    for (int run = 0; run < runs; ++run) {
        // Read before the timer starts, so this call is not part of the wall time.
        const double processorBefore = processorMilliseconds(who);
        QElapsedTimer timer;
        timer.start();
        work();
        const double wall = millisecondsSince(timer);
        // The run with the least wall time wins, and its processor time is kept with it. The two
        // figures thus describe the same run, and the processor time is not necessarily the lowest
        // one seen.
        if (wall < best.wall)
            best = { wall, processorMilliseconds(who) - processorBefore };
    }
    return best;
}

void indexing(const QString& root, int fileCount)
{
    // Two threads are left out of the count and the rest is held between 4 and 8: a machine with 2
    // threads gets 4, one with 8 gets 6 and one with 16 gets 8.
    const qint64 scans = std::clamp<qint64>(QThread::idealThreadCount() - 2, 4, 8);
    const WorkspaceDescriptor workspace { { root }, QDir(root).dirName(), root };
    const WorkspaceIndexingConfiguration application(WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames(), 512000, 4000, scans);
    // Differs from the configuration above in the third argument alone: INT_MAX in place of 4000
    // lets the run take in the whole tree.
    const WorkspaceIndexingConfiguration whole(WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames(), 512000, INT_MAX, scans);

    std::printf("\nIndexing (%lld concurrent symbol scans)\n", static_cast<long long>(scans));
    qsizetype files = 0;
    qsizetype symbols = 0;
    // An indexer is constructed inside each timed run, so its construction is timed too and no run
    // reuses the indexer of the one before. result() blocks until the snapshot is there, and the
    // counts printed are those of the last run.
    const Timing cold = fastest(3, [&] {
        const auto snapshot = LocalWorkspaceFileIndexer().index(workspace, application).result();
        files = snapshot->fileCount();
        symbols = snapshot->symbols.size();
    });
    std::printf("  application limits, new cache:   %8.1f ms wall, %8.1f ms processor  (%lld files, %lld symbols; target < 1000 ms)\n", cold.wall, cold.processor,
        static_cast<long long>(files), static_cast<long long>(symbols));

    // One indexer serves all the warm runs. Its first pass is waited for outside the timing and
    // fills the symbol cache; without it the first timed run would do the cold work.
    const LocalWorkspaceFileIndexer warmIndexer;
    warmIndexer.index(workspace, application).waitForFinished();
    const Timing warm = fastest(5, [&] { warmIndexer.index(workspace, application).waitForFinished(); });
    std::printf("  application limits, warm cache:  %8.1f ms wall, %8.1f ms processor  (target < 200 ms)\n", warm.wall, warm.processor);

    // This overwrites files and symbols, so the counts printed from here on are those of the whole
    // tree and no longer those of the limited run.
    const Timing all = fastest(2, [&] {
        const auto snapshot = LocalWorkspaceFileIndexer().index(workspace, whole).result();
        files = snapshot->fileCount();
        symbols = snapshot->symbols.size();
    });
    // The rates divide by seconds: 100000 files in 4000 ms of wall time are 100000 / 4 = 25000
    // files/s. When several threads work at once the processor time exceeds the wall time, and the
    // rate per processor-second is the lower one.
    std::printf("  whole tree, new cache:           %8.1f ms wall, %8.1f ms processor  (%lld files, %lld symbols: %.0f files/s, %.0f files "
                "per processor-second; target 20000 files/s)\n",
        all.wall, all.processor, static_cast<long long>(files), static_cast<long long>(symbols), static_cast<double>(files) / (all.wall / 1000.0),
        static_cast<double>(files) / (all.processor / 1000.0));
    // Only the unlimited run can be held against the tree's size. A difference is reported and the
    // benchmark goes on.
    if (files != fileCount)
        std::printf("  !! the index holds %lld files, the tree %d\n", static_cast<long long>(files), fileCount);
}

// Lines ripgrep prints for a fixed-string search of the tree, and the time it took.
std::pair<qsizetype, Timing> ripgrep(const QString& rg, const QString& root, const char* query, bool caseSensitive, bool oneThread)
{
    // -F takes the query as plain text, -n prints line numbers, and -uu turns off the ignore rules
    // and the skipping of hidden files.
    QStringList arguments { "-F", "-n", "-uu" };
    if (oneThread)
        arguments << "-j1";
    if (!caseSensitive)
        arguments << "-i";
    // The -- ends the options, so a query that starts with a dash would still be taken as the text
    // to find.
    arguments << "--" << QString::fromLatin1(query) << root;
    qsizetype lines = 0;
    const Timing time = fastest(3, [&] {
        QProcess process;
        process.start(rg, arguments);
        // The wait has no time limit and also reaps the process. The system adds a child's
        // processor time to RUSAGE_CHILDREN only once it is reaped, so fastest() would otherwise
        // miss it.
        process.waitForFinished(-1);
        // ripgrep prints one line for each matching line, however many matches it holds, so
        // counting newlines counts matching lines.
        lines = process.readAllStandardOutput().count('\n');
    }, RUSAGE_CHILDREN);
    return { lines, time };
}

void searching(const QString& root)
{
    // The service is built once, outside the timing, and used for both queries.
    const LocalFileSystemService application(root, QStringLiteral("R"));
    const QString rg = QStandardPaths::findExecutable(QStringLiteral("rg"));

    std::printf("\nWhole-tree search (one file at a time, in the tree's order)\n");
    if (rg.isEmpty())
        std::printf("  rg is not installed: the comparison is skipped\n");
    for (const bool caseSensitive : { true, false }) {
        const char* query = caseSensitive ? SensitiveQuery : InsensitiveQuery;
        qsizetype hits = 0;
        // The results are counted in every run, and the last count is the one compared with
        // ripgrep's further down.
        const Timing ours = fastest(3, [&] { hits = static_cast<qsizetype>(application.search({ QString::fromLatin1(query), caseSensitive })->results.size()); });
        std::printf("  %-16s ours   %8.1f ms wall, %8.1f ms processor  (%lld lines)\n", caseSensitive ? "case-sensitive" : "case-insensitive",
            ours.wall, ours.processor, static_cast<long long>(hits));
        if (rg.isEmpty())
            continue;
        // The single-threaded run is the one the ratios are taken from, since the search here goes
        // through one file at a time. The run with default threads is printed for scale.
        const auto [rgLines, rgTime] = ripgrep(rg, root, query, caseSensitive, true);
        const auto [rgLinesAll, rgTimeAll] = ripgrep(rg, root, query, caseSensitive, false);
        // A ratio above 1 means ripgrep was faster: 300 ms here against its 200 ms gives 1.50,
        // just within the target.
        std::printf("  %-16s rg -j1 %8.1f ms wall, %8.1f ms processor  (%lld lines)  ours/rg: wall %.2f, processor %.2f (target <= 1.5)\n",
            "", rgTime.wall, rgTime.processor, static_cast<long long>(rgLines), ours.wall / rgTime.wall, ours.processor / rgTime.processor);
        std::printf("  %-16s rg     %8.1f ms wall, %8.1f ms processor  (%lld lines, default threads)\n", "", rgTimeAll.wall, rgTimeAll.processor,
            static_cast<long long>(rgLinesAll));
        // The timings compare like with like only if all three searches found the same number of
        // lines.
        if (rgLines != hits || rgLinesAll != hits)
            std::printf("  !! match counts differ\n");
    }
}

// A repository of 30 packages of 20 modules of 50 files, with ignore rules at its top, in every
// package and in info/exclude, build output beside the sources that the rules leave out, and the
// sources in its index.
QStringList generateIgnoringTree(const QString& root)
{
    QDir().mkpath(root);
    // git is optional. Without it the directories and rule files are still written below, but the
    // tree has no index.
    if (const QString git = QStandardPaths::findExecutable(QStringLiteral("git")); !git.isEmpty())
        QProcess::execute(git, { QStringLiteral("init"), QStringLiteral("-q"), root });
    const auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
    };
    QDir().mkpath(root + QStringLiteral("/.git/info"));
    write(root + QStringLiteral("/.git/info/exclude"), "scratch/\n*.swp\n");
    // A later rule overrides an earlier one, so !keep.log has to come after *.log. Of all these
    // rules only *.o and build/ match names this function creates.
    write(root + QStringLiteral("/.gitignore"), "# build output\n*.o\n*.a\n*.log\n!keep.log\nbuild/\n/dist\n**/gen/*.tmp\ncoverage/\n*.py[co]\n.env.*\n");
    // The folders to be listed later: the root, 30 packages and 600 modules, 631 in all. The build
    // folders are not among them.
    QStringList folders { root };
    for (int package = 0; package < 30; ++package) {
        const QString packageFolder = root + QStringLiteral("/pkg%1").arg(package);
        QDir().mkpath(packageFolder);
        folders << packageFolder;
        write(packageFolder + QStringLiteral("/.gitignore"), "out/\n*.gen\n!important.gen\ndocs/_build/\n");
        for (int module = 0; module < 20; ++module) {
            const QString moduleFolder = packageFolder + QStringLiteral("/mod%1").arg(module);
            // Creating the build folder creates the module folder above it as well, which the
            // writes below need.
            QDir().mkpath(moduleFolder + QStringLiteral("/build"));
            folders << moduleFolder;
            // Every fifth file ends in .o and falls under the root's *.o rule: 10 of the 50 in
            // each module, which leaves 40 .c files.
            for (int file = 0; file < 50; ++file)
                write(moduleFolder + QStringLiteral("/file%1.%2").arg(file).arg(file % 5 == 0 ? QStringLiteral("o") : QStringLiteral("c")), "int x;\n");
            write(moduleFolder + QStringLiteral("/build/out.bin"), "x");
        }
    }
    // The sources tracked, so the index is read where a rule leaves something out.
    if (const QString git = QStandardPaths::findExecutable(QStringLiteral("git")); !git.isEmpty())
        QProcess::execute(git, { QStringLiteral("-C"), root, QStringLiteral("add"), QStringLiteral("-A") });
    return folders;
}

void ignoring(const QString& root)
{
    const QStringList folders = generateIgnoringTree(root);
    const LocalFileSystemService service(root, QStringLiteral("R"));
    std::printf("\nIgnore rules (30,000 files in a repository with ignore files at every level)\n");
    qsizetype listed = 0;
    const Timing listing = fastest(3, [&] {
        // Set back to zero in each run, or the printed total would be the sum of three runs.
        listed = 0;
        for (const QString& folder : folders)
            listed += static_cast<qsizetype>(service.children(service.nodeID(folder))->size());
    });
    std::printf("  listing each of %lld folders:   %8.1f ms wall, %8.1f ms processor  (%lld entries shown, %.3f ms a folder)\n",
        static_cast<long long>(folders.size()), listing.wall, listing.processor, static_cast<long long>(listed),
        listing.wall / static_cast<double>(folders.size()));
    qsizetype walked = 0;
    const Timing walk = fastest(3, [&] {
        walked = 0;
        FileSystemDomain::FileSystemSearchCoverage coverage;
        // The callback only counts: the comma expression adds one and then returns true for each
        // file. No file is opened by it, so the figure is that of the walk without reading any
        // text.
        service.forEachSearchableFile([&](const LocalFileSystemService::SearchableFile&) { return ++walked, true; }, coverage);
    });
    std::printf("  the search's walk:               %8.1f ms wall, %8.1f ms processor  (%lld files to read)\n", walk.wall, walk.processor,
        static_cast<long long>(walked));
}

void watching(const QString& root)
{
    std::printf("\nFile-change watcher\n");
    const QString folder = root + QStringLiteral("/watched");
    QDir().mkpath(folder);
    constexpr int watchCount = 10000;
    QList<QUrl> urls;
    for (int i = 0; i < watchCount; ++i) {
        const QString path = folder + QStringLiteral("/w%1.txt").arg(i);
        ::close(::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        urls.append(QUrl::fromLocalFile(path));
    }
    {
        // This watcher lives in a block of its own, so it is destroyed with its 10000 watches
        // before the latency part creates the next one.
        FileChangeWatcher watcher(150);
        QElapsedTimer timer;
        timer.start();
        for (const QUrl& url : urls)
            watcher.watch(url);
        // Called before the clock is read, so the figure covers the 10000 watch() calls and this
        // call together.
        watcher.synchronize();
        const double added = millisecondsSince(timer);
        std::printf("  %d watches added:  %.1f ms  (%lld watched; target < 100 ms)\n", watchCount, added,
            static_cast<long long>(watcher.watchedCount()));
    }

    // Latency past the debounce: rounds of writes to 50 files, each file's write timed to its call.
    constexpr int debounce = 150;
    constexpr int filesPerRound = 50;
    constexpr int rounds = 20;
    FileChangeWatcher watcher(debounce);
    // The main thread sleeps on the condition variable without running an event loop, so the
    // callbacks have to come from another thread. The mutex guards the table both sides use.
    std::mutex mutex;
    std::condition_variable called;
    QHash<QString, Clock::time_point> calls;
    watcher.setOnChange([&](const QUrl& url) {
        // Taken before the lock, so time spent waiting for the mutex is not counted as latency.
        const auto now = Clock::now();
        std::lock_guard lock(mutex);
        // Keyed by path, so a second call for the same file in a round replaces the time and does
        // not raise the count the main thread waits for.
        calls.insert(url.toLocalFile(), now);
        called.notify_all();
    });
    for (int i = 0; i < filesPerRound; ++i)
        watcher.watch(urls[i]);
    // Comes before the first write, so that the set-up of the 50 watches is kept apart from the
    // rounds being timed.
    watcher.synchronize();
    std::vector<double> latencies;
    for (int round = 0; round < rounds; ++round) {
        {
            // The table is emptied before the round's first write. Emptied later, it could lose a
            // call that had already come in, and the wait below would never reach 50.
            std::lock_guard lock(mutex);
            calls.clear();
        }
        std::vector<Clock::time_point> written(filesPerRound);
        for (int i = 0; i < filesPerRound; ++i) {
            const int fd = ::open(QFile::encodeName(urls[i].toLocalFile()).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            if (::write(fd, "x", 1) != 1)
                std::exit(1);
            // The clock starts once the write has returned, so the cost of opening and writing the
            // file is left out of the latency.
            written[static_cast<size_t>(i)] = Clock::now();
            ::close(fd);
        }
        std::unique_lock lock(mutex);
        // The count is checked under the lock before sleeping, so calls that arrived during the
        // writes are not missed. There is no time limit: the round ends only when all 50 files
        // have been reported.
        called.wait(lock, [&] { return calls.size() == filesPerRound; });
        for (int i = 0; i < filesPerRound; ++i) {
            // The debounce is taken off because it is a wait by design: a call 153.2 ms after its
            // write counts as 3.2 ms.
            const auto elapsed = calls.value(urls[i].toLocalFile()) - written[static_cast<size_t>(i)];
            latencies.push_back(std::chrono::duration<double, std::milli>(elapsed).count() - debounce);
        }
    }
    std::sort(latencies.begin(), latencies.end());
    // Picks a value by rank from the sorted list, rounding the position down. With 20 * 50 = 1000
    // latencies, p50 is entry 499 (0.5 * 999 = 499.5) and p99 is entry 989.
    const auto at = [&](double q) { return latencies[static_cast<size_t>(q * static_cast<double>(latencies.size() - 1))]; };
    std::printf("  write to callback beyond the %d ms debounce (%zu writes): p50 %.2f ms, p99 %.2f ms, max %.2f ms  (target p99 < 5 ms)\n",
        debounce, latencies.size(), at(0.5), at(0.99), latencies.back());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The lower bound keeps the planting in generateTree() working: with 1000 files its steps are
    // 1000 / 40 = 25 and 1000 / 30 = 33, above the remainders 5 and 11 it looks for. An argument
    // that is not a number reads as 0 and gives 1000 files.
    const int fileCount = argc > 1 ? std::max(1000, atoi(argv[1])) : 100000;
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("Load average at start: %s", load.readAll().constData());
    // Holds all the generated files and removes them when main() returns, so it has to outlive
    // every part of the run.
    QTemporaryDir dir;
    const QString root = QDir::cleanPath(dir.path()) + QStringLiteral("/tree");
    QElapsedTimer timer;
    timer.start();
    generateTree(root, fileCount);
    std::printf("Generated %d files in %.1f s under %s\n", fileCount, millisecondsSince(timer) / 1000.0, qPrintable(root));

    indexing(root, fileCount);
    searching(root);
    // This repository is a sibling of the first tree and not inside it, so its files and ignore
    // rules stay out of the indexing and search figures.
    ignoring(QDir::cleanPath(dir.path()) + QStringLiteral("/ignoring"));
    watching(dir.path());
    return 0;
}
