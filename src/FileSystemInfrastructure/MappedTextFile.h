#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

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
    // Runs `decode` over the file's bytes; nothing is decoded on an error.
    static std::optional<Error> read(const QByteArray& path, const Decoder& decode);

    template <typename T>
    static std::expected<T, Error> decode(const QByteArray& path, const std::function<T(QByteArrayView)>& decoder)
    {
        std::optional<T> value;
        if (const auto error = read(path, [&](QByteArrayView bytes) { value = decoder(bytes); }))
            return std::unexpected(*error);
        return std::move(*value);
    }
};

} // namespace FileSystemInfrastructure
