/*
 * Times syntax highlighting on generated source files of about 10,000 lines: re-parsing after a
 * keystroke, fetching the tokens of a window and parsing from scratch with tree-sitter, and the
 * regex fallback on C++. A benchmark's argument picks a language, whose generated text goes into a
 * buffer and from there to the grammar or a token provider. The tree-sitter benchmarks share one
 * grammar registry, created on first use, so the application object in main must already exist by
 * then.
 */
#include "EditorEngine/Syntax/RegexFallbackSyntaxProvider.h"
#include "EditorSyntaxTreeSitter/TreeSitterSyntaxProvider.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

using namespace EditorSyntaxTreeSitter;
using EditorEngine::SyntaxTokenRequest;
using EditorEngine::TextBuffer;

namespace {

constexpr int lineCount = 10'000;

QString typeScriptFile()
{
    QString text;
    // A block is nine lines with its blank one, so the loop stops after 1,112 blocks, at 10,008
    // lines. Counting the breaks afresh each round is slow, but happens outside the timed loops.
    for (int i = 0; text.count(u'\n') < lineCount; ++i) {
        text += QStringLiteral("/** Computes value %1. */\n"
                               "export function compute%1(input: number, label: string): Record<string, number> {\n"
                               "  const result = { [label]: input * %1 + Math.max(input, 0) };\n"
                               "  if (input > %1) {\n"
                               "    console.log(`large ${label}: ${input}`);\n"
                               "  }\n"
                               "  return result;\n"
                               "}\n\n")
                    .arg(i);
    }
    return text;
}

QString swiftFile()
{
    QString text;
    // Ten lines a block, so 1,000 blocks give exactly 10,000 lines.
    for (int i = 0; text.count(u'\n') < lineCount; ++i) {
        text += QStringLiteral("/// A value of kind %1.\n"
                               "struct Value%1: Equatable {\n"
                               "    var name: String = \"value \\(%1)\"\n"
                               "    let weight: Double\n"
                               "    func scaled(by factor: Double) -> Double {\n"
                               "        guard factor > 0 else { return 0 }\n"
                               "        return weight * factor + %1.5\n"
                               "    }\n"
                               "}\n\n")
                    .arg(i);
    }
    return text;
}

QString jsonFile()
{
    QString text = QStringLiteral("[\n");
    // The bound leaves room for the two closing lines. One opening line and 1,250 objects of eight
    // lines make 10,001, and the ending brings it to 10,003.
    for (int i = 0; text.count(u'\n') < lineCount - 2; ++i) {
        text += QStringLiteral("  {\n    \"id\": %1,\n    \"name\": \"item %1\",\n    \"tags\": [\"a\", \"b\"],\n"
                               "    \"active\": true,\n    \"score\": %1.25,\n    \"parent\": null\n  },\n")
                    .arg(i);
    }
    // Every generated object ends in a comma, so an empty object has to follow for the array to be
    // valid JSON.
    return text + QStringLiteral("  {}\n]\n");
}

QString cppFile()
{
    QString text;
    // Each block opens with a three-line comment, which gives the regex provider's block-comment
    // scan 1,250 comments spread over the whole text.
    for (int i = 0; text.count(u'\n') < lineCount; ++i) {
        text += QStringLiteral("/*\n * Function %1 adds its arguments.\n */\n"
                               "static int add%1(int a, int b) {\n"
                               "    const char* label = \"sum %1\"; // label\n"
                               "    return a + b + %1;\n"
                               "}\n\n")
                    .arg(i);
    }
    return text;
}

// Any name other than the first two gets the JSON text, so a language added to the list below
// needs its own branch here.
QString fileFor(const QString& language)
{
    if (language == u"typescript")
        return typeScriptFile();
    if (language == u"swift")
        return swiftFile();
    return jsonFile();
}

// The benchmark argument is an index into this array, so the registered ranges of 0 to 2 must grow
// with it.
const QString languages[] = { QStringLiteral("typescript"), QStringLiteral("swift"), QStringLiteral("json") };

std::shared_ptr<TreeSitterGrammarRegistry> benchRegistry()
{
    static const auto registry = TreeSitterGrammarRegistry::create();
    return registry;
}

// An absent line range asks for the tokens of the whole text.
SyntaxTokenRequest request(const QString& language, std::optional<SyntaxTokenRequest::LineRange> lines, QString document)
{
    return SyntaxTokenRequest { language, lines, document };
}

// One keystroke in the middle of the file: the input edit and the incremental re-parse.
void keystrokeReparse(benchmark::State& state)
{
    const QString& language = languages[state.range(0)];
    state.SetLabel(language.toStdString());
    const auto grammar = benchRegistry()->grammar(language);
    TextBuffer text(fileFor(language));
    // The first parse is done here, untimed and under the same key as in the loop, so that the
    // timed calls have an earlier tree to start from.
    grammar->tree(text, QStringLiteral("keystroke"));
    const qint64 at = text.lineStartOffset(lineCount / 2) + 4;
    bool inserted = false;
    for (auto _ : state) {
        // A space is inserted on one pass and removed on the next at the same offset, so every
        // pass is a real edit but the text never grows by more than one character.
        if (inserted)
            text.replace(at, 1, QString());
        else
            text.replace(at, 0, QStringLiteral(" "));
        inserted = !inserted;
        benchmark::DoNotOptimize(grammar->tree(text, QStringLiteral("keystroke")));
    }
}

// The tokens of a 100-line window of a parsed file.
void windowQuery(benchmark::State& state)
{
    const QString& language = languages[state.range(0)];
    state.SetLabel(language.toStdString());
    const TreeSitterSyntaxProvider provider(benchRegistry());
    const TextBuffer text(fileFor(language));
    const auto r = request(language, SyntaxTokenRequest::LineRange { 5000, 5099 }, QStringLiteral("window"));
    // This first call pays for the parse; the loop then repeats the same request on an unchanged
    // text.
    provider.tokens(text, r);
    for (auto _ : state)
        benchmark::DoNotOptimize(provider.tokens(text, r));
}

// The peer: a parse from scratch of the whole file.
void fullParse(benchmark::State& state)
{
    const QString& language = languages[state.range(0)];
    state.SetLabel(language.toStdString());
    const auto grammar = benchRegistry()->grammar(language);
    const TextBuffer text(fileFor(language));
    int key = 0;
    // The key runs from full-1 to full-63, then full-0, and round again, so no two passes in a row
    // use the same one and at most 64 are in play.
    for (auto _ : state)
        benchmark::DoNotOptimize(grammar->tree(text, QStringLiteral("full-%1").arg(++key % 64)));
}

// The regex fallback on C++ after a keystroke (a new snapshot): the block-comment scan over the
// whole text plus a 100-line window, or every line.
void regexCpp(benchmark::State& state)
{
    const bool allLines = state.range(0) == 1;
    state.SetLabel(allLines ? "all lines" : "100-line window");
    const EditorEngine::RegexFallbackSyntaxProvider provider(EditorEngine::RegexSyntaxRegistry::defaultRegistry(), 2000);
    TextBuffer text(cppFile());
    const auto r = request(QStringLiteral("cpp"),
        allLines ? std::nullopt : std::optional(SyntaxTokenRequest::LineRange { 5000, 5099 }), QString());
    const qint64 at = text.lineStartOffset(lineCount / 2) + 4;
    bool inserted = false;
    for (auto _ : state) {
        if (inserted)
            text.replace(at, 1, QString());
        else
            text.replace(at, 0, QStringLiteral(" "));
        // The flag flips before the tokens are asked for, so each request sees a text that differs
        // from that of the pass before.
        inserted = !inserted;
        benchmark::DoNotOptimize(provider.tokens(text, r));
    }
}

} // namespace

BENCHMARK(keystrokeReparse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(windowQuery)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(fullParse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
// Argument 0 is the 100-line window, 1 is every line.
BENCHMARK(regexCpp)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The grammar registry's memory-pressure monitor needs an application object.
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
