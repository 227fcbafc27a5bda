/*
 * Supplies what coordinator tests share: a coordinator whose clock moves only when the test moves
 * it, and a completion provider whose answers wait until the test releases them. The provider
 * records each call and hands out a future in the same step, so the position of a request in its
 * list is also the index that answers it.
 */
#pragma once

#include "EditorUI/Model/EditorCoordinator.h"

#include "EventLoopTestSupport.h"

#include <QPromise>
#include <QTimeZone>

#include <deque>
#include <ostream>

#include <gtest/gtest.h>

// Readable failures: texts print as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace CoordinatorTesting {

// A coordinator over a TypeScript file with a clock the test moves.
struct Fixture {
    explicit Fixture(const QString& text, const QString& path = QStringLiteral("/tmp/a.ts"))
        : coordinator(text, EditorDomain::EditorDocumentDescriptor::file(path), EditorEngine::EditorThemeMode::dark, true)
    {
        // The callback captures this, so a Fixture must stay where it was built; a copy or move
        // would leave it reading the old object's clock.
        coordinator.setClock([this] { return clock; });
    }
    void type(qint64 at, const QString& text, double secondsLater = 0.1)
    {
        clock = clock.addMSecs(qint64(secondsLater * 1000));
        // The clock has already moved, so the edit is seen at the new time. The caret lands behind
        // the insertion: "x" typed at 8 leaves it at 9.
        coordinator.applyEdit(EditorDomain::Utf16Range { at, 0 }, text, EditorDomain::EditorSelection(at + text.size(), 0));
    }
    QDateTime clock = QDateTime::fromSecsSinceEpoch(1000000, Qt::UTC);
    EditorUI::EditorCoordinator coordinator;
};

// Answers the test releases, one promise per call, in call order.
template <typename T>
struct Answers {
    std::deque<QPromise<T>> promises;
    QFuture<T> next()
    {
        promises.emplace_back();
        promises.back().start();
        return promises.back().future();
    }
    // The index must belong to an earlier call of next() and be used once. Answers may be released
    // out of call order, which lets a test deliver a stale one late.
    void answer(std::size_t index, T value)
    {
        promises[index].addResult(std::move(value));
        promises[index].finish();
    }
};

class ControlledProvider final : public EditorEngine::CompletionProvider {
public:
    QFuture<QList<EditorEngine::CompletionItem>> completions(const EditorEngine::CompletionRequest& request, const EditorEngine::TextBuffer&) override
    {
        requests.push_back(request);
        return lists.next();
    }
    QFuture<EditorEngine::CompletionItem> resolve(const EditorEngine::CompletionItem& item) override
    {
        resolving.push_back(item.id);
        return resolved.next();
    }
    void answer(std::size_t index, QList<EditorEngine::CompletionItem> items) { lists.answer(index, std::move(items)); }

    std::vector<EditorEngine::CompletionRequest> requests;
    std::vector<QString> resolving;
    Answers<QList<EditorEngine::CompletionItem>> lists;
    Answers<EditorEngine::CompletionItem> resolved;
};

// One label fills all three fields, so an id found in resolving can be compared with the label
// directly.
inline EditorEngine::CompletionItem item(const QString& label)
{
    EditorEngine::CompletionItem value;
    value.id = label;
    value.label = label;
    value.insertText = label;
    return value;
}

} // namespace CoordinatorTesting
