// Figures for the editor domain's hot paths: both projections of a large whole-file comparison,
// the all-changes buffer over many files, and the window state's JSON round trip.

#include "EditorDomain/EditorComparisonUnifiedDiffBuilder.h"
#include "EditorDomain/EditorLayoutService.h"
#include "EditorDomain/MultibufferModel.h"

#include <benchmark/benchmark.h>

using namespace EditorDomain;

namespace {

// A whole-file comparison of `lineCount` lines of code-like text with `changes` evenly spread
// changes, each a replaced line. With `declarations` off no line names a declaration, so every
// hunk-context label search finds nothing: the case a walk per stretch would make quadratic.
EditorComparisonDocument wholeFileComparison(int lineCount, int changes, bool declarations)
{
    EditorComparisonHunk hunk;
    hunk.id = QStringLiteral("h");
    hunk.header = QStringLiteral("@@");
    const int spacing = changes > 0 ? lineCount / changes : lineCount + 1;
    qint64 oldLine = 0;
    qint64 newLine = 0;
    for (int i = 1; i <= lineCount; ++i) {
        const QString text = declarations && i % 40 == 1 ? QStringLiteral("func function%1(argument: Int) {").arg(i)
                                                         : QStringLiteral("    let value%1 = compute(%1) + offset").arg(i);
        if (changes > 0 && i % spacing == spacing / 2) {
            hunk.lines.push_back({ QStringLiteral("d%1").arg(i), EditorComparisonLineKind::deletion, ++oldLine, std::nullopt, text });
            hunk.lines.push_back({ QStringLiteral("i%1").arg(i), EditorComparisonLineKind::insertion, std::nullopt, ++newLine, text + QStringLiteral(" * 2") });
        } else {
            hunk.lines.push_back({ QStringLiteral("c%1").arg(i), EditorComparisonLineKind::context, ++oldLine, ++newLine, text });
        }
    }
    EditorComparisonDocument document;
    document.id = QStringLiteral("doc");
    document.title = QStringLiteral("doc");
    document.hunks = { std::move(hunk) };
    return document;
}

void BothProjections(benchmark::State& state)
{
    const auto document = wholeFileComparison(20'000, 200, state.range(0) != 0);
    for (auto _ : state) {
        auto right = EditorComparisonUnifiedDiffBuilder::build(document);
        auto left = EditorComparisonUnifiedDiffBuilder::buildLeftSide(document);
        benchmark::DoNotOptimize(right);
        benchmark::DoNotOptimize(left);
    }
    state.SetLabel(state.range(0) ? "20,000 lines, 200 changes, declarations" : "20,000 lines, 200 changes, no declarations");
}
BENCHMARK(BothProjections)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void AllChangesBuffer(benchmark::State& state)
{
    // 300 files of 333 or 334 rows: 100,000 rows in all, each file with three changes.
    std::vector<EditorComparisonDocument> documents;
    for (int i = 0; i < 300; ++i) {
        auto document = wholeFileComparison(i < 100 ? 334 : 333, 3, true);
        document.right.documentID = EditorDocumentID(QStringLiteral("file:///repo/src/file%1.swift").arg(i));
        documents.push_back(std::move(document));
    }
    for (auto _ : state) {
        auto model = MultibufferBuilder::build(documents, state.range(0) != 0);
        benchmark::DoNotOptimize(model);
    }
    state.SetLabel(state.range(0) ? "300 files, 100,000 rows, reversed" : "300 files, 100,000 rows");
}
BENCHMARK(AllChangesBuffer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void WindowStateRoundTrip(benchmark::State& state)
{
    // 8 groups of 30 tabs and 500 remembered view states.
    const EditorLayoutService service;
    auto window = EditorLayoutService::makeInitialState();
    for (int g = 1; g < 8; ++g)
        g % 2 ? service.splitRight(window) : service.splitDown(window);
    int n = 0;
    for (const auto& id : window.groups.keys()) {
        for (int t = 0; t < 30; ++t, ++n) {
            service.openTab({ QUuid::createUuid(), QUrl::fromLocalFile(QStringLiteral("/home/user/project/src/module%1/File%2.swift").arg(n / 10).arg(n)),
                                QStringLiteral("File%1.swift").arg(n), false, t % 7 == 0, t % 5 == 0 },
                id, window);
        }
    }
    for (int v = 0; v < 500; ++v) {
        window.viewStates.insert(QUrl::fromLocalFile(QStringLiteral("/home/user/project/src/module%1/File%2.swift").arg(v / 10).arg(v)),
            EditorViewState { EditorSelection(v * 13, v % 4), 0, v * 17.5 });
    }
    for (auto _ : state) {
        auto data = EditorLayoutService::encode(window);
        auto decoded = EditorLayoutService::decode(*data);
        benchmark::DoNotOptimize(decoded);
    }
    state.SetLabel("8 groups x 30 tabs, 500 view states");
}
BENCHMARK(WindowStateRoundTrip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
