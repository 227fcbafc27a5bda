#pragma once

#include "AppMessaging/CommandHandlerToken.h"
#include "AppMessaging/MainThread.h"
#include "AppMessagingDomain/AppCommandDispatchResult.h"

#include <QCoreApplication>
#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>
#include <type_traits>
#include <variant>
#include <vector>

namespace AppMessaging {

using AppMessagingDomain::AppCommandDispatchResult;
using AppMessagingDomain::AppCommandHandlingResult;

// Commands handled by the first willing handler, in registration order. Lives on the main thread
// and is shared (`create`): a dispatch, a dispatcher function or a sink keeps it alive.
//
// A dispatch runs on a later turn of the event loop, never inside its caller. It walks the
// handlers registered when it starts: registering or unregistering meanwhile (also from a
// handler) changes later dispatches only. A handler may answer at once or with a future; the bus
// is not held while it runs, so dispatches interleave and a handler may dispatch again.
template <typename Command>
class CommandBus : public std::enable_shared_from_this<CommandBus<Command>> {
public:
    using Handler = std::function<AppCommandHandlingResult(const Command&)>;
    using AsyncHandler = std::function<QFuture<AppCommandHandlingResult>(const Command&)>;

    static std::shared_ptr<CommandBus> create() { return std::shared_ptr<CommandBus>(new CommandBus()); }

    // Appends the handler with a fresh id. The handler answers directly or returns a future.
    template <typename Function>
    CommandHandlerToken registerHandler(Function handler)
    {
        Q_ASSERT(isMainThread());
        using Answer = std::invoke_result_t<Function&, const Command&>;
        static_assert(std::is_same_v<Answer, AppCommandHandlingResult>
                || std::is_same_v<Answer, QFuture<AppCommandHandlingResult>>,
            "a handler answers with a handling result or a future of one");
        Entry entry { QUuid::createUuid(), {} };
        if constexpr (std::is_same_v<Answer, AppCommandHandlingResult>)
            entry.handler = Handler(std::move(handler));
        else
            entry.handler = AsyncHandler(std::move(handler));
        handlers_ = std::make_shared<const std::vector<Entry>>(withAppended(std::move(entry)));
        return { handlers_->back().id };
    }

    // Removes every entry with the token's id; an unknown token changes nothing.
    void unregisterHandler(const CommandHandlerToken& token)
    {
        Q_ASSERT(isMainThread());
        std::vector<Entry> kept;
        kept.reserve(handlers_->size());
        for (const Entry& entry : *handlers_) {
            if (entry.id != token.id)
                kept.push_back(entry);
        }
        if (kept.size() != handlers_->size())
            handlers_ = std::make_shared<const std::vector<Entry>>(std::move(kept));
    }

    std::size_t handlerCount() const { return handlers_->size(); }

    QFuture<AppCommandDispatchResult> dispatch(Command command)
    {
        auto run = std::make_shared<Run>(this->shared_from_this(), std::move(command));
        run->promise.start();
        QFuture<AppCommandDispatchResult> future = run->promise.future();
        postToMainThread([run] {
            run->snapshot = run->bus->handlers_;
            advance(run);
        });
        return future;
    }

    // A function that dispatches on this bus and keeps it alive.
    std::function<QFuture<AppCommandDispatchResult>(Command)> dispatcher()
    {
        return [bus = this->shared_from_this()](Command command) { return bus->dispatch(std::move(command)); };
    }

private:
    struct Entry {
        QUuid id;
        std::variant<Handler, AsyncHandler> handler;
    };

    // One dispatch in progress: its own snapshot and how far it got.
    struct Run {
        Run(std::shared_ptr<CommandBus> bus, Command command)
            : bus(std::move(bus))
            , command(std::move(command))
        {
        }

        std::shared_ptr<CommandBus> bus;
        Command command;
        std::shared_ptr<const std::vector<Entry>> snapshot;
        std::size_t next = 0;
        QPromise<AppCommandDispatchResult> promise;

        void complete(AppCommandDispatchResult result)
        {
            promise.addResult(result);
            promise.finish();
        }
    };

    CommandBus()
        : handlers_(std::make_shared<const std::vector<Entry>>())
    {
    }

    std::vector<Entry> withAppended(Entry entry) const
    {
        std::vector<Entry> entries = *handlers_;
        entries.push_back(std::move(entry));
        return entries;
    }

    static AppCommandHandlingResult answerOf(const QFuture<AppCommandHandlingResult>& future)
    {
        // A cancelled or empty future is no answer.
        return future.resultCount() > 0 ? future.result() : AppCommandHandlingResult::unhandled;
    }

    static void advance(const std::shared_ptr<Run>& run)
    {
        const std::vector<Entry>& entries = *run->snapshot;
        if (entries.empty()) {
            run->complete(AppCommandDispatchResult::noHandlers());
            return;
        }
        while (run->next < entries.size()) {
            const Entry& entry = entries[run->next++];
            const int count = static_cast<int>(run->next);
            if (const auto* handler = std::get_if<Handler>(&entry.handler)) {
                if ((*handler)(run->command) == AppCommandHandlingResult::handled) {
                    run->complete({ count, AppCommandHandlingResult::handled });
                    return;
                }
                continue;
            }
            QFuture<AppCommandHandlingResult> answer = std::get<AsyncHandler>(entry.handler)(run->command);
            if (!answer.isFinished()) {
                QObject* context = QCoreApplication::instance();
                answer
                    .then(context,
                        [run, count](QFuture<AppCommandHandlingResult> finished) {
                            if (answerOf(finished) == AppCommandHandlingResult::handled)
                                run->complete({ count, AppCommandHandlingResult::handled });
                            else
                                advance(run);
                        })
                    // A cancelled answer is no answer: the walk goes on.
                    .onCanceled(context, [run] { advance(run); });
                return;
            }
            if (answerOf(answer) == AppCommandHandlingResult::handled) {
                run->complete({ count, AppCommandHandlingResult::handled });
                return;
            }
        }
        run->complete({ static_cast<int>(entries.size()), AppCommandHandlingResult::unhandled });
    }

    // Copied on write, so a running dispatch keeps the list it started with.
    std::shared_ptr<const std::vector<Entry>> handlers_;
};

} // namespace AppMessaging
