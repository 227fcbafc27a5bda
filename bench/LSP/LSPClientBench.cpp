// The application's side of one message: cutting it out of the stream, parsing it, routing it to
// its waiter and decoding its result, for a 34 KB completion answer and a diagnostics
// notification; and reading a 250 KB completion with simdjson against QJsonDocument.
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LSPFrameReader.h"
#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/LSPMessageFramer.h"
#include "LSPInfrastructure/LSPResultDecoder.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace LSPInfrastructure;
using namespace LSPDomain;

namespace {

// Adds whole items until their text reaches `targetBytes`, so the body ends a little above it: the
// last item may overshoot and the envelope comes on top. Numbering `sortText` from 1000 keeps it
// at four digits for the sizes used here, so text order is also number order.
QByteArray completionAnswer(qsizetype targetBytes)
{
    QByteArray items;
    for (int i = 0; items.size() < targetBytes; ++i) {
        // A comma goes before every item but the first, which keeps the array valid JSON.
        if (i)
            items += ',';
        items += "{\"label\":\"identifier_" + QByteArray::number(i) + "\",\"kind\":6,\"sortText\":\"" + QByteArray::number(1000 + i)
            + "\",\"detail\":\"int\",\"textEdit\":{\"range\":{\"start\":{\"line\":10,\"character\":4},\"end\":{\"line\":10,\"character\":6}},"
              "\"newText\":\"identifier_" + QByteArray::number(i) + "\"},\"data\":{\"id\":" + QByteArray::number(i) + "}}";
    }
    return "{\"jsonrpc\":\"2.0\",\"id\":1,\"result\":{\"isIncomplete\":false,\"items\":[" + items + "]}}";
}

QByteArray diagnosticsNotification()
{
    QByteArray list;
    for (int i = 0; i < 40; ++i) {
        if (i)
            list += ',';
        list += "{\"range\":{\"start\":{\"line\":" + QByteArray::number(i) + ",\"character\":2},\"end\":{\"line\":" + QByteArray::number(i)
            + ",\"character\":9}},\"severity\":1,\"source\":\"clang\",\"message\":\"use of undeclared identifier 'x" + QByteArray::number(i) + "'\"}";
    }
    return "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":{\"uri\":\"file:///p/main.cpp\",\"diagnostics\":[" + list + "]}}";
}

// Measures one whole incoming message per iteration. Framing the body happens once, outside the
// loop, and the throughput counts the framed size, header included.
void framingParsingDecoding(benchmark::State& state, const QByteArray& body, bool completion)
{
    const QByteArray framed = LSPMessageFramer::frame(body);
    for (auto _ : state) {
        // A new reader each time, so no iteration starts with bytes left by the one before; its
        // set-up and the append are part of the figure.
        LSPFrameReader reader;
        reader.append(framed);
        auto next = reader.next();
        // The whole message was appended at once, so the reader is expected to give a complete
        // body. `std::get` throws if it holds anything else, which would stop the benchmark rather
        // than time the wrong path.
        const auto parsed = parseJSON(std::get<QByteArray>(next));
        if (completion) {
            // The completion decoder takes only the `result` member, while the diagnostics decoder
            // below takes the whole message.
            auto items = LSPResultDecoder::decodeCompletionItems(parsed->member(u"result"));
            benchmark::DoNotOptimize(items);
        } else {
            auto diagnostics = LSPResultDecoder::decodeDiagnosticsNotification(*parsed);
            benchmark::DoNotOptimize(diagnostics);
        }
    }
    state.SetBytesProcessed(state.iterations() * framed.size());
}

void BM_Completion34KB(benchmark::State& state) { framingParsingDecoding(state, completionAnswer(34 * 1024), true); }
void BM_DiagnosticsNotification(benchmark::State& state) { framingParsingDecoding(state, diagnosticsNotification(), false); }

// Routing: the client hands the parsed answer to the waiter of its id.
void BM_RoutingToWaiter(benchmark::State& state)
{
    const auto parsed = parseJSON(completionAnswer(34 * 1024));
    for (auto _ : state) {
        state.PauseTiming();
        // The message constructor below takes the object by move, so every iteration needs a fresh
        // copy. The copy is made with the clock paused, as it is no part of routing.
        LSPJSONObject object = *parsed->asObject();
        state.ResumeTiming();
        // The id has to be read before the object is moved into the message, since `id` points
        // into that object.
        const LSPJSONValue* id = object.find(u"id");
        benchmark::DoNotOptimize(id->wholeNumber());
        JSONRPCMessage message { std::move(object) };
        benchmark::DoNotOptimize(message);
    }
}

// Uses the same body as the QJsonDocument benchmark below, so the two throughputs compare
// directly.
void BM_Parse250KBSimdjson(benchmark::State& state)
{
    const QByteArray body = completionAnswer(250 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJSON(body));
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_Parse250KBQJsonDocument(benchmark::State& state)
{
    const QByteArray body = completionAnswer(250 * 1024);
    for (auto _ : state) {
        auto document = QJsonDocument::fromJson(body);
        // The document is converted to `LSPJSONValue` as well, so both parsers are timed up to the
        // same kind of value. Timing `fromJson` alone would leave out a step the client would
        // need.
        benchmark::DoNotOptimize(LSPJSONValue::fromQJsonValue(document.object()));
    }
    state.SetBytesProcessed(state.iterations() * body.size());
}

void BM_SerializeRequest(benchmark::State& state)
{
    // The request is built once, outside the loop; an iteration covers turning it into text and
    // framing that text.
    const LSPJSONValue request = LSPJSONValue::object({ { "jsonrpc", LSPJSONValue::string("2.0") }, { "id", LSPJSONValue::integer(7) },
        { "method", LSPJSONValue::string("textDocument/completion") },
        { "params", LSPJSONValue::object({ { "textDocument", LSPJSONValue::object({ { "uri", LSPJSONValue::string("file:///p/main.cpp") } }) },
                        { "position", LSPJSONValue::object({ { "line", LSPJSONValue::integer(10) }, { "character", LSPJSONValue::integer(4) } }) } }) } });
    for (auto _ : state)
        benchmark::DoNotOptimize(LSPMessageFramer::frame(serializeJSON(request)));
}

} // namespace

BENCHMARK(BM_Completion34KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiagnosticsNotification)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RoutingToWaiter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse250KBSimdjson)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Parse250KBQJsonDocument)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SerializeRequest)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
