// What a keystroke in the palette costs over 100,000 file entries (a name and a relative path):
// preparing an answer of that size once, ranking it per keystroke for needles of 1, 3 and 8
// characters, ASCII and not, on one thread and on the pool's threads, and what the main thread
// then does to publish a ranked list.
#include "CommandPalette/CommandPaletteRanker.h"
#include "CommandPaletteDomain/CommandPaletteNavigationService.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace CommandPaletteDomain;
using CommandPalette::CommandPaletteRanker;

constexpr int entryCount = 100000;

// The generator's seed is fixed, so each run measures the same entries. An accented word takes an
// extra draw, so the two lists differ in folders and extensions too, not just in the added words.
QList<CommandPaletteItem> fileEntries(bool accented)
{
    static const char* folders[] = { "src", "lib", "tests", "docs", "tools", "app", "core", "ui", "net", "util" };
    static const char* words[] = { "main", "buffer", "layout", "render", "parser", "config", "session", "window", "model", "cache",
        "index", "search", "widget", "store", "theme", "editor" };
    static const char* accentedWords[] = { "résumé", "café", "naïve", "Ærø", "straße", "größe", "señal", "пример", "数据", "über" };
    static const char* extensions[] = { ".cpp", ".h", ".ts", ".py", ".md", ".json" };
    std::mt19937 random(7);
    QList<CommandPaletteItem> items;
    items.reserve(entryCount);
    for (int i = 0; i < entryCount; ++i) {
        QString name = QString::fromUtf8(words[random() % 16]);
        // Only odd entries get an accented word, which keeps half the list pure ASCII, as the
        // benchmark label says.
        if (accented && i % 2)
            name += u'_' + QString::fromUtf8(accentedWords[random() % 10]);
        // The number repeats every 997 entries (entry 1000 gets 3), so titles can recur in
        // different folders.
        name += QString::number(i % 997) + QString::fromUtf8(extensions[random() % 6]);
        QString path;
        // `count` is drawn once, when the loop starts, and gives one to four folders, as in
        // "src3/ui12/".
        for (int depth = 0, count = 1 + int(random() % 4); depth < count; ++depth)
            path += QString::fromUtf8(folders[random() % 10]) + QString::number(random() % 20) + u'/';
        path += name;
        CommandPaletteItem item;
        item.id = { QStringLiteral("file:/work/") + path };
        item.title = name;
        item.subtitle = path;
        item.systemImage = QStringLiteral("doc.text");
        item.kind = CommandPaletteItemKind::file;
        item.action = CommandPaletteAction::openFile(QStringLiteral("/work/") + path);
        items.append(std::move(item));
    }
    return items;
}

// Both lists are built on the first call, whichever one is asked for, and then kept until exit.
// Callers fetch theirs before the timed loop, so the building is not measured.
const CommandPalettePreparedItems& prepared(bool accented)
{
    static const CommandPalettePreparedItems ascii(fileEntries(false));
    static const CommandPalettePreparedItems other(fileEntries(true));
    return accented ? other : ascii;
}

// The first index is the accented flag, the second picks 1, 3 or 8 characters. The flag also
// selects the list, so a needle always meets the entries it was written for. "src3/ren" holds a
// slash, which no title has, only paths.
const char* needles[2][3] = { { "m", "lay", "src3/ren" }, { "é", "rés", "résumé_1" } };

void BM_PrepareAnswer(benchmark::State& state)
{
    const QList<CommandPaletteItem> items = fileEntries(state.range(0));
    // The prepared answer is a temporary that dies at the end of the statement, so freeing it is
    // part of the time.
    for (auto _ : state)
        benchmark::DoNotOptimize((state.range(1) ? CommandPaletteRanker::prepare({}, items) : CommandPalettePreparedItems(items)).size());
    state.SetLabel(std::string(state.range(0) ? "half not ASCII" : "ASCII") + (state.range(1) ? ", pool" : ", one thread"));
}
// Wall time is reported because work done on the pool's threads would not show in the main
// thread's CPU time.
BENCHMARK(BM_PrepareAnswer)->ArgsProduct({ { 0, 1 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke: score, drop and order. Arguments: not ASCII, needle length index, threads.
void BM_RankKeystroke(benchmark::State& state)
{
    const CommandPalettePreparedItems& items = prepared(state.range(0));
    const CommandPaletteQuery query { QString::fromUtf8(needles[state.range(0)][state.range(1)]), CommandPaletteMode::files };
    // Nothing sets this flag, so both rankers see it false from start to end.
    const std::atomic<bool> never { false };
    const CommandPaletteRankingService ranking;
    qsizetype found = 0;
    for (auto _ : state) {
        const auto ranked = state.range(2) ? CommandPaletteRanker::rank(items, query, never) : ranking.rank(items, query, never);
        found = ranked->size();
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(query.text.toStdString() + (state.range(2) ? " pool" : " one thread") + ", " + std::to_string(found) + " found");
}
BENCHMARK(BM_RankKeystroke)->ArgsProduct({ { 0, 1 }, { 0, 1, 2 }, { 0, 1 } })->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread's share of a published ranking: the new list into the state.
void BM_PublishRanked(benchmark::State& state)
{
    const std::atomic<bool> never { false };
    // The ranking is done once here; the loop times only its handover to the state.
    const CommandPaletteItemList ranked = *CommandPaletteRanker::rank(prepared(false), { "m", CommandPaletteMode::files }, never);
    const CommandPaletteNavigationService navigation;
    CommandPaletteState palette(true, { "m", CommandPaletteMode::files }, {}, 0, std::nullopt, true);
    for (auto _ : state) {
        palette = navigation.setItems(ranked, std::move(palette));
        benchmark::DoNotOptimize(palette.selectedItem());
        // Emptying the list makes each pass publish into an empty state instead of replacing the
        // same list with itself.
        palette.items = {};
    }
    state.SetLabel(std::to_string(ranked.size()) + " entries");
}
BENCHMARK(BM_PublishRanked)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // The application object has to exist before the benchmarks run, which is why this main is
    // written out in place of the library's macro.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
