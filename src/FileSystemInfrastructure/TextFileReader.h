#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <algorithm>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace FileSystemInfrastructure {

// Reads a text file for an editor: a regular file only (a folder, a pipe or a device under the
// name is refused without blocking), not binary (no NUL byte in its first `binaryProbeBytes`, as
// git decides), checked to be UTF-8 and handed to a decoder piece by piece.
// The pieces pass through one small buffer that is reused: a file is read without touching as
// many new pages of memory as it has bytes (a mapping would). A file that shrinks while it is
// read is an error. Any thread; meant for a worker.
class TextFileReader {
public:
    enum class Error { notFound, notRegularFile, unreadable, notUtf8, truncated, binary };
    static QString message(Error error);

    // The bytes at the start of a file that are looked at for a NUL byte.
    static constexpr qsizetype binaryProbeBytes = 8000;
    static bool looksBinary(QByteArrayView start) { return start.first(std::min(start.size(), binaryProbeBytes)).contains('\0'); }

    // The whole file as it is, checked for nothing but being a regular file of at most
    // `maxBytes` (a larger one is `unreadable`).
    static std::expected<QByteArray, Error> readAll(const QByteArray& path, qint64 maxBytes);

    // Bytes read at a time (at most).
    static constexpr qsizetype pieceSize = 256 * 1024;

    using Decoder = std::function<void(QByteArrayView bytes)>;
    // Runs `decode` over the file's bytes, in order, in pieces that each end on a whole character
    // and never between a CR and its LF; an empty file gives one empty piece. On an error what
    // was decoded is to be dropped: a piece is checked before it is decoded, not the whole file.
    static std::optional<Error> read(const QByteArray& path, const Decoder& decode);

    // A file at least this large is read in parts, each on its own thread, by a sink that can
    // join what its parts made.
    static constexpr qint64 partedReadBytes = 8 * 1024 * 1024;

    // `read` over up to `maxParts` consecutive parts of the file at once, each but the last ending
    // on a line feed: `prepare(count)` learns how many there are before `decode(part, bytes)` is
    // called, from several threads at once but in order within a part. The first error in file
    // order is reported.
    using PartDecoder = std::function<void(int part, QByteArrayView bytes)>;
    static std::optional<Error> readInParts(const QByteArray& path, int maxParts, const std::function<void(int count)>& prepare,
        const PartDecoder& decode);

    // Reads the file into a `Sink` made here (`decode(QByteArrayView)` then `finish()`): on an
    // error the sink is destroyed with whatever it had built. A sink with a static
    // `join(std::vector<Result>)` decodes a large file in parts at once.
    template <typename Sink>
    static auto decode(const QByteArray& path) -> std::expected<decltype(std::declval<Sink&>().finish()), Error>
    {
        using Result = decltype(std::declval<Sink&>().finish());
        if constexpr (requires(std::vector<Result> parts) { Sink::join(std::move(parts)); }) {
            std::vector<std::unique_ptr<Sink>> sinks;
            const auto error = readInParts(
                path, partsToRead(), [&sinks](int count) {
                    for (int i = 0; i < count; ++i)
                        sinks.push_back(std::make_unique<Sink>());
                },
                [&sinks](int part, QByteArrayView bytes) { sinks[std::size_t(part)]->decode(bytes); });
            if (error)
                return std::unexpected(*error);
            std::vector<Result> parts;
            parts.reserve(sinks.size());
            for (const auto& sink : sinks)
                parts.push_back(sink->finish());
            return Sink::join(std::move(parts));
        } else {
            Sink sink;
            if (const auto error = read(path, [&sink](QByteArrayView bytes) { sink.decode(bytes); }))
                return std::unexpected(*error);
            return sink.finish();
        }
    }

private:
    static int partsToRead();
};

} // namespace FileSystemInfrastructure
