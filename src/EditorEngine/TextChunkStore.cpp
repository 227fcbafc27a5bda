#include "EditorEngine/TextChunkStore.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace EditorEngine {

namespace {

std::atomic<qint64> live { 0 };

} // namespace

std::shared_ptr<TextChunkStore> TextChunkStore::make(qint64 capacityUnits)
{
    if (capacityUnits <= 0)
        return nullptr;
    std::shared_ptr<TextChunkStore> store(new TextChunkStore);
    store->fd_ = ::memfd_create("tolva-text", MFD_CLOEXEC);
    if (store->fd_ < 0)
        return nullptr;
    const auto bytes = static_cast<size_t>(capacityUnits) * sizeof(char16_t);
    // The file is as long as the room from the start, holes until written, so the mapping never
    // reaches past its end.
    if (::ftruncate(store->fd_, off_t(bytes)) != 0)
        return nullptr;
    void* mapping = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, store->fd_, 0);
    if (mapping == MAP_FAILED)
        return nullptr;
    store->mapping_ = static_cast<char16_t*>(mapping);
    store->capacity_ = capacityUnits;
    return store;
}

TextChunkStore::~TextChunkStore()
{
    if (mapping_)
        ::munmap(mapping_, static_cast<size_t>(capacity_) * sizeof(char16_t));
    if (fd_ >= 0)
        ::close(fd_);
    live -= used_ * qint64(sizeof(char16_t));
}

std::optional<std::u16string_view> TextChunkStore::append(std::u16string_view units)
{
    if (fd_ < 0 || qint64(units.size()) > capacity_ - used_)
        return std::nullopt;
    const char* from = reinterpret_cast<const char*>(units.data());
    size_t left = units.size() * sizeof(char16_t);
    off_t at = off_t(used_ * qint64(sizeof(char16_t)));
    while (left > 0) {
        const ssize_t written = ::pwrite(fd_, from, left, at);
        if (written < 0 && errno == EINTR)
            continue;
        // Out of memory for the file: what was written of this piece is simply not used.
        if (written <= 0)
            return std::nullopt;
        from += written;
        at += written;
        left -= size_t(written);
    }
    const std::u16string_view stored(mapping_ + used_, units.size());
    used_ += qint64(units.size());
    live += qint64(units.size() * sizeof(char16_t));
    return stored;
}

void TextChunkStore::seal()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

qint64 TextChunkStore::liveBytes()
{
    return live.load();
}

} // namespace EditorEngine
