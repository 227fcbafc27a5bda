#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace FileSystemInfrastructure {

// Reads a text file for an editor: a regular file only (a folder, a pipe or a device under the
// name is refused without blocking), checked to be UTF-8 and handed to a decoder piece by piece.
// The pieces pass through one small buffer that is reused: a file is read without touching as
// many new pages of memory as it has bytes (a mapping would). A file that shrinks while it is
// read is an error. Any thread; meant for a worker.
class TextFileReader {
public:
    enum class Error { notFound, notRegularFile, unreadable, notUtf8, truncated };
    static QString message(Error error);

    // Bytes read at a time (at most).
    static constexpr qsizetype pieceSize = 256 * 1024;

    using Decoder = std::function<void(QByteArrayView bytes)>;
    // Runs `decode` over the file's bytes, in order, in pieces that each end on a whole character
    // and never between a CR and its LF; an empty file gives one empty piece. On an error what
    // was decoded is to be dropped: a piece is checked before it is decoded, not the whole file.
    static std::optional<Error> read(const QByteArray& path, const Decoder& decode);

    // Reads the file into a `Sink` made here (`decode(QByteArrayView)` then `finish()`): on an
    // error the sink is destroyed with whatever it had built.
    template <typename Sink>
    static auto decode(const QByteArray& path) -> std::expected<decltype(std::declval<Sink&>().finish()), Error>
    {
        Sink sink;
        if (const auto error = read(path, [&sink](QByteArrayView bytes) { sink.decode(bytes); }))
            return std::unexpected(*error);
        return sink.finish();
    }
};

} // namespace FileSystemInfrastructure
