#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <functional>
#include <optional>
#include <utility>

namespace FileSystemInfrastructure {

// Opens a text file for an editor: a regular file only (a folder, a pipe or a device under the
// name is refused without blocking), mapped rather than copied, checked to be UTF-8 and handed
// to a decoder while mapped. Bytes that vanish under the mapping (the file truncated meanwhile)
// are reported as an error instead of ending the process. Any thread; meant for a worker.
class MappedTextFile {
public:
    enum class Error { notFound, notRegularFile, unreadable, notUtf8, truncated };
    static QString message(Error error);

    using Decoder = std::function<void(QByteArrayView bytes)>;
    // Runs `decode` over the file's bytes; nothing is decoded on an error. When the file shrinks
    // under the mapping, `decode` is cut off where it stands and never returns: it must keep what
    // it builds in storage its caller owns (and frees), not in its own frames.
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
