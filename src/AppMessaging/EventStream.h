#pragma once

#include "AppMessaging/MainThread.h"

#include <QObject>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace AppMessaging {

// How many undelivered elements a stream keeps for its consumer.
struct EventBufferingPolicy {
    enum class Kind {
        unbounded,
        bufferingNewest,
        bufferingOldest,
    };

    Kind kind = Kind::unbounded;
    std::size_t limit = 0;

    static constexpr EventBufferingPolicy unbounded() { return {}; }
    // When full, the oldest waiting element makes room for the new one.
    static constexpr EventBufferingPolicy bufferingNewest(std::size_t limit) { return { Kind::bufferingNewest, limit }; }
    // When full, the new element is dropped.
    static constexpr EventBufferingPolicy bufferingOldest(std::size_t limit) { return { Kind::bufferingOldest, limit }; }
};

enum class EventYieldResult {
    enqueued,
    dropped,
    terminated,
};

namespace Detail {

// The queue between one producer and one consumer, on the main thread.
template <typename T>
class EventStreamState : public std::enable_shared_from_this<EventStreamState<T>> {
public:
    EventStreamState(EventBufferingPolicy policy, std::function<void()> onTermination)
        : policy_(policy)
        , onTermination_(std::move(onTermination))
    {
    }

    EventYieldResult yield(T value)
    {
        Q_ASSERT(isMainThread());
        if (finished_ || cancelled_)
            return EventYieldResult::terminated;
        EventYieldResult result = EventYieldResult::enqueued;
        switch (policy_.kind) {
        case EventBufferingPolicy::Kind::unbounded:
            break;
        case EventBufferingPolicy::Kind::bufferingNewest:
            if (policy_.limit == 0)
                return EventYieldResult::dropped;
            if (buffer_.size() >= policy_.limit) {
                buffer_.pop_front();
                result = EventYieldResult::dropped;
            }
            break;
        case EventBufferingPolicy::Kind::bufferingOldest:
            if (buffer_.size() >= policy_.limit)
                return EventYieldResult::dropped;
            break;
        }
        buffer_.push_back(std::move(value));
        scheduleDrain();
        return result;
    }

    // The consumer still takes what is queued, then hears that the stream ended.
    void finish()
    {
        if (finished_ || cancelled_)
            return;
        finished_ = true;
        runTermination();
        scheduleDrain();
    }

    void consume(QObject* context, std::function<void(const T&)> onElement, std::function<void()> onFinished)
    {
        Q_ASSERT(isMainThread());
        Q_ASSERT(context != nullptr);
        if (hasConsumer_ || cancelled_)
            return;
        hasConsumer_ = true;
        context_ = context;
        onElement_ = std::move(onElement);
        onFinished_ = std::move(onFinished);
        std::weak_ptr<EventStreamState> weak = this->shared_from_this();
        contextDestroyed_ = QObject::connect(context, &QObject::destroyed, [weak] {
            if (auto state = weak.lock())
                state->cancel();
        });
        scheduleDrain();
    }

    // The consumer stops: nothing more is delivered and the producer learns the stream ended.
    void cancel()
    {
        if (cancelled_)
            return;
        cancelled_ = true;
        buffer_.clear();
        QObject::disconnect(contextDestroyed_);
        if (!draining_)
            releaseConsumer();
        runTermination();
    }

    bool isTerminated() const { return finished_ || cancelled_; }

private:
    void runTermination()
    {
        auto handler = std::move(onTermination_);
        onTermination_ = nullptr;
        if (handler)
            handler();
    }

    void releaseConsumer()
    {
        onElement_ = nullptr;
        onFinished_ = nullptr;
    }

    void scheduleDrain()
    {
        if (!hasConsumer_ || drainScheduled_ || cancelled_ || ended_)
            return;
        if (buffer_.empty() && !finished_)
            return;
        drainScheduled_ = true;
        std::weak_ptr<EventStreamState> weak = this->shared_from_this();
        postToMainThread([weak] {
            if (auto state = weak.lock())
                state->drain();
        });
    }

    void drain()
    {
        drainScheduled_ = false;
        if (cancelled_ || ended_)
            return;
        if (context_.isNull()) {
            cancel();
            return;
        }
        const auto keepAlive = this->shared_from_this();
        draining_ = true;
        while (!buffer_.empty() && !cancelled_) {
            T element = std::move(buffer_.front());
            buffer_.pop_front();
            onElement_(element);
        }
        draining_ = false;
        if (cancelled_) {
            releaseConsumer();
            return;
        }
        if (finished_) {
            ended_ = true;
            QObject::disconnect(contextDestroyed_);
            auto onFinished = std::move(onFinished_);
            releaseConsumer();
            if (onFinished)
                onFinished();
        }
    }

    EventBufferingPolicy policy_;
    std::deque<T> buffer_;
    std::function<void()> onTermination_;
    std::function<void(const T&)> onElement_;
    std::function<void()> onFinished_;
    QPointer<QObject> context_;
    QMetaObject::Connection contextDestroyed_;
    bool hasConsumer_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool ended_ = false;
    bool draining_ = false;
    bool drainScheduled_ = false;
};

} // namespace Detail

// The producing end of a stream; copies share one stream.
template <typename T>
class EventStreamContinuation {
public:
    explicit EventStreamContinuation(std::shared_ptr<Detail::EventStreamState<T>> state)
        : state_(std::move(state))
    {
    }

    EventYieldResult yield(T value) const { return state_->yield(std::move(value)); }
    void finish() const { state_->finish(); }
    bool isTerminated() const { return state_->isTerminated(); }

private:
    std::shared_ptr<Detail::EventStreamState<T>> state_;
};

// The consuming end of a stream. Elements reach the consumer in order, on later turns of the
// event loop, never inside the producer's call; those yielded before `consume` wait for it.
// Destroying the stream, cancelling it, or destroying the consumer's context object ends it.
template <typename T>
class EventStream {
public:
    EventStream() = default;
    explicit EventStream(std::shared_ptr<Detail::EventStreamState<T>> state)
        : state_(std::move(state))
    {
    }
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    EventStream(EventStream&& other) noexcept
        : state_(std::exchange(other.state_, nullptr))
    {
    }
    EventStream& operator=(EventStream&& other) noexcept
    {
        if (this != &other) {
            cancel();
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }
    ~EventStream() { cancel(); }

    // Starts taking elements while `context` lives; `onFinished` runs once the producer has
    // finished and every queued element was taken.
    void consume(QObject* context, std::function<void(const T&)> onElement, std::function<void()> onFinished = {})
    {
        if (state_)
            state_->consume(context, std::move(onElement), std::move(onFinished));
    }

    void cancel()
    {
        if (state_)
            state_->cancel();
    }

    bool isValid() const { return state_ != nullptr; }

private:
    std::shared_ptr<Detail::EventStreamState<T>> state_;
};

// A new stream: its consuming and producing ends. `onTermination` runs once, when the producer
// finishes or the consumer stops, whichever comes first.
template <typename T>
std::pair<EventStream<T>, EventStreamContinuation<T>> makeEventStream(
    EventBufferingPolicy policy, std::function<void()> onTermination = {})
{
    auto state = std::make_shared<Detail::EventStreamState<T>>(policy, std::move(onTermination));
    return { EventStream<T>(state), EventStreamContinuation<T>(state) };
}

} // namespace AppMessaging
