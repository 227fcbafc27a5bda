#include "EditorEngine/TextChunkStore.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace EditorEngine {

namespace {

std::atomic<qint64> live { 0 };

// Unmapping a store frees every page of its text, milliseconds for a large one, and the last
// snapshot of a replaced text usually goes on the UI thread (an editor dropping its old document
// when another program rewrote the file): one thread of its own does it instead. It is started
// with the first store, on the decoder's worker, and never stops; it runs as batch work, so
// waking it never takes the CPU from the thread that let a text go.
class Releaser {
public:
    static Releaser& shared()
    {
        // Never destroyed: its thread may still be unmapping while statics go.
        static Releaser* const releaser = new Releaser;
        return *releaser;
    }

    void release(void* mapping, size_t bytes)
    {
        {
            const std::lock_guard lock(mutex_);
            if (running_) {
                pending_.push_back({ mapping, bytes });
                ++queued_;
            }
        }
        if (!running_) {
            ::munmap(mapping, bytes);
            return;
        }
        wake_.notify_one();
    }

    void waitUntilIdle()
    {
        std::unique_lock lock(mutex_);
        idle_.wait(lock, [this] { return done_ == queued_; });
    }

private:
    struct Mapping {
        void* start;
        size_t bytes;
    };

    Releaser()
    {
        try {
            std::thread([this] { run(); }).detach();
            running_ = true;
        } catch (const std::system_error&) {
            running_ = false;
        }
    }

    void run()
    {
        sched_param param {};
        (void)::pthread_setschedparam(::pthread_self(), SCHED_BATCH, &param);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !pending_.empty(); });
            const std::vector<Mapping> batch = std::exchange(pending_, {});
            lock.unlock();
            for (const Mapping& mapping : batch)
                ::munmap(mapping.start, mapping.bytes);
            lock.lock();
            done_ += batch.size();
            idle_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Mapping> pending_;
    size_t queued_ = 0;
    size_t done_ = 0;
    bool running_ = false;
};

} // namespace

std::shared_ptr<TextChunkStore> TextChunkStore::make(qint64 capacityUnits)
{
    if (capacityUnits <= 0)
        return nullptr;
    (void)Releaser::shared();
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
        Releaser::shared().release(mapping_, static_cast<size_t>(capacity_) * sizeof(char16_t));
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

void TextChunkStore::waitForReleases()
{
    Releaser::shared().waitUntilIdle();
}

} // namespace EditorEngine
