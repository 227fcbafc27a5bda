// Server output through the whole receiving side: the frame reader (fed in two chunks), the JSON
// parser, the client's routing of each message and every result decoder.
#include "LSPInfrastructure/JSONRPCLanguageServerClient.h"
#include "LSPInfrastructure/LSPFrameReader.h"
#include "LSPInfrastructure/LSPJSONCodec.h"
#include "LSPInfrastructure/LSPResultDecoder.h"

#include <QCoreApplication>
#include <QPromise>

#include <cstddef>
#include <cstdint>

using namespace LSPInfrastructure;
using namespace LSPDomain;

namespace {

// Takes what the client writes and never delivers anything: the fuzzer hands messages in itself.
class SinkTransport final : public LSPTransport {
public:
    QFuture<LSPResult<void>> send(QByteArray) override { return QtFuture::makeReadyFuture(LSPResult<void> {}); }
    // The unfinished promise is destroyed on return, which cancels its future, so a reader sees
    // the end of it without a message.
    QFuture<LSPResult<QByteArray>> receive() override
    {
        QPromise<LSPResult<QByteArray>> promise;
        return promise.future();
    }
    void close() override { }
};

void decodeEverything(const LSPJSONValue& message)
{
    // Each decoder gets both members whatever kind of message this is, so it also meets shapes
    // meant for the others.
    for (const char16_t* key : { u"result", u"params" }) {
        const LSPJSONValue* value = message.member(key);
        LSPResultDecoder::decodeCompletionItems(value);
        LSPResultDecoder::decodeHover(value);
        LSPResultDecoder::decodeLocations(value);
        LSPResultDecoder::decodeWorkspaceSymbols(value);
        LSPResultDecoder::decodeDocumentSymbols(value, QUrl("file:///f"));
    }
    LSPResultDecoder::decodeDiagnosticsNotification(message);
    (void)serializeJSON(message);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // QCoreApplication keeps referring to argc and argv, so they have to live as long as it does.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    // Shared by every input, so state that one message leaves in the client is still there for
    // later ones.
    static JSONRPCLanguageServerClient client(std::make_shared<SinkTransport>(), std::nullopt, std::nullopt);

    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first byte sets the cut in 256ths: byte 128 of a 100-byte input cuts at 50. As a byte is
    // at most 255, the cut stays below the size of a non-empty input. The byte remains part of the
    // stream.
    const qsizetype split = size ? qsizetype(data[0]) * qsizetype(size) / 256 : 0;
    LSPFrameReader reader(4096, 1 << 20);
    reader.append(input.first(split));
    // Round 0 drains what the first chunk already completes, then adds the rest and marks the end;
    // round 1 drains what that made available. A frame lying across the cut thus has to be
    // resumed.
    for (int round = 0; round < 2; ++round) {
        for (;;) {
            auto next = reader.next();
            auto* body = std::get_if<QByteArray>(&next);
            if (!body)
                break;
            if (auto value = parseJSON(*body)) {
                decodeEverything(*value);
                if (auto* object = value->asObject())
                    client.handleMessage(*object);
            }
        }
        if (round == 0) {
            reader.append(input.sliced(split));
            reader.finish();
        }
    }
    return 0;
}
