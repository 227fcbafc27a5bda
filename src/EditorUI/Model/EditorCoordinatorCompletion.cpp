// Completion of EditorCoordinator: requests with generations, the request kept while a language
// server connects, automatic requests after a trigger character (none in a comment, nor for a word
// in a string), re-filtering, lazy resolution of the selected proposal, keys and acceptance.
#include "EditorUI/Model/EditorCoordinator.h"

#include "Common/BackgroundWork.h"

#include "EditorEngine/CompletionEditApplication.h"
#include "EditorEngine/Syntax/CaretSyntaxContext.h"

#include <QFutureWatcher>
#include <QPointer>

namespace EditorUI {

using namespace EditorEngine;
using namespace EditorDomain;

bool EditorCoordinator::languageServerConnecting() const
{
    return completionSourceStatus_.kind == EditorCompletionSourceStatus::Kind::languageServer && !completionSourceStatus_.isConnected;
}

void EditorCoordinator::setCompletionProvider(std::shared_ptr<CompletionProvider> provider, std::optional<EditorCompletionSourceStatus> sourceStatus)
{
    ++completionRequestGeneration_;
    automaticCompletionTimer_.stop();
    automaticCompletion_.reset();
    ++completionResolveGeneration_;
    completionState_.close();
    completionProvider_ = std::move(provider);
    textProcessor_.setCompletionProvider(completionProvider_);
    completionSourceStatus_ = sourceStatus ? *sourceStatus
        : completionProvider_            ? EditorCompletionSourceStatus::staticProvider(QStringLiteral("Completions"))
                                         : EditorCompletionSourceStatus::disabled();
    if (!completionProvider_) {
        pendingCompletionRequest_.reset();
    } else if (const auto pending = std::exchange(pendingCompletionRequest_, std::nullopt)) {
        // Replayed once, on a later turn, as the request it was.
        QMetaObject::invokeMethod(
            this, [this, request = *pending] { requestCompletion(request.offset, request.triggerKind, request.triggerCharacter); },
            Qt::QueuedConnection);
    }
    publish();
}

void EditorCoordinator::setCompletionSourceStatus(const EditorCompletionSourceStatus& status)
{
    completionSourceStatus_ = status;
    publish();
}

void EditorCoordinator::requestCompletion(qint64 offset, CompletionTriggerKind kind, const std::optional<QString>& triggerCharacter)
{
    const qint64 generation = ++completionRequestGeneration_;
    if (!completionProvider_) {
        // A language server still connecting gets the request when it arrives.
        if (languageServerConnecting())
            pendingCompletionRequest_ = PendingCompletionRequest { offset, kind, triggerCharacter };
        completionState_.close();
        publish();
        return;
    }
    const qint64 caret = buffer().clampedOffset(offset);
    const TextBuffer snapshot = buffer();
    const CompletionReplacementContext context(snapshot, caret);
    const EditorPosition position = snapshot.lineColumn(caret);
    // A request a typed character scheduled runs after its delay: by then the caret may be past
    // the word it was for (a ")" and a ";" typed behind it). Its answer has no place to show.
    const bool wordLeft = kind != CompletionTriggerKind::invoked
        && CompletionReplacementContext(snapshot, snapshot.clampedOffset(session_.selection().location)).replacementRange.start
            != context.replacementRange.start;
    // An explicit request closes the list at once; an automatic one keeps it until the answer.
    if (kind == CompletionTriggerKind::invoked) {
        completionState_.close();
        publish();
    }
    auto* watcher = new QFutureWatcher<QList<CompletionItem>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, context, position, wordLeft, revision = contentRevision_] {
        watcher->deleteLater();
        ++completionAnswerCount_;
        // A newer request, a closed list or a replaced document makes this answer stale.
        if (generation != completionRequestGeneration_ || !watcher->future().isResultReadyAt(0))
            return;
        // Typed on meanwhile: the answer still serves the word it was asked for, filtered by what
        // the word holds now; a caret that left that word (a ";" typed behind it) takes nothing.
        const CompletionReplacementContext now = revision == contentRevision_
            ? context
            : CompletionReplacementContext(buffer(), buffer().clampedOffset(session_.selection().location));
        const QList<CompletionItem> items = watcher->future().result();
        if (items.isEmpty() || wordLeft || now.replacementRange.start != context.replacementRange.start) {
            completionState_.close();
        } else {
            resolvedCompletions_.clear();
            completionState_.open(items, position, now.query, now.replacementRange);
            resolveSelectedCompletion();
        }
        publish();
    });
    watcher->setFuture(completionProvider_->completions(CompletionRequest { position, kind, triggerCharacter }, snapshot));
}

void EditorCoordinator::scheduleAutomaticCompletion(qint64 offset, CompletionTriggerKind kind, const std::optional<QString>& triggerCharacter)
{
    if (!completionProvider_) {
        if (languageServerConnecting())
            pendingCompletionRequest_ = PendingCompletionRequest { offset, kind, triggerCharacter };
        return;
    }
    // Each newer schedule restarts the delay.
    automaticCompletion_ = PendingCompletionRequest { offset, kind, triggerCharacter };
    ++automaticCompletionSchedule_;
    automaticCompletionTimer_.start();
}

void EditorCoordinator::requestAutomaticCompletion(const PendingCompletionRequest& request)
{
    // Typing in a comment, or a word in a string, asks for nothing. What the caret stands in is
    // read off the interface thread (a grammar may be busy parsing); a request, a key or a newer
    // schedule meanwhile makes the answer stale.
    const qint64 generation = completionRequestGeneration_;
    const qint64 schedule = automaticCompletionSchedule_;
    auto* watcher = new QFutureWatcher<CompletionSyntaxContext>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request, generation, schedule] {
        watcher->deleteLater();
        ++automaticCompletionChecks_;
        if (generation != completionRequestGeneration_ || schedule != automaticCompletionSchedule_ || !watcher->future().isResultReadyAt(0))
            return;
        const CompletionTrigger trigger { request.triggerKind, request.triggerCharacter };
        if (completionTriggerPolicy_.allows(trigger, watcher->future().result(), document_.language))
            requestCompletion(request.offset, request.triggerKind, request.triggerCharacter);
    });
    const SyntaxTokenRequest syntax { lspLanguageID(document_.language), std::nullopt, document_.id.rawValue };
    watcher->setFuture(Common::runInBackground([snapshot = buffer(), offset = request.offset, syntax] {
        return caretSyntaxContext(SyntaxTokenPipeline(), snapshot, offset, syntax);
    }));
}

void EditorCoordinator::refreshCompletionQuery(qint64 offset)
{
    if (!completionState_.isActive())
        return;
    const TextBuffer& text = buffer();
    const CompletionReplacementContext context(text, text.clampedOffset(offset));
    const qint64 start = text.offset(context.replacementRange.start);
    const qint64 end = text.offset(context.replacementRange.end);
    // The list completes one word: once the caret is in another (a ";" or a space typed after
    // the word, or the word's start deleted), its proposals mean nothing there and Return is a
    // new line again.
    const auto& wordRange = completionState_.session->replacementRange;
    if (offset < start || offset > std::max(start, end) || (wordRange && wordRange->start != context.replacementRange.start)) {
        completionState_.close();
        return;
    }
    completionState_.updateQuery(context.query, context.replacementRange);
    resolveSelectedCompletion();
}

void EditorCoordinator::runCompletionFollowUp(const TextChange& change, qint64 caret)
{
    refreshCompletionQuery(caret);
    if (const auto trigger = completionTriggerPolicy_.trigger(change, document_.language))
        scheduleAutomaticCompletion(caret, trigger->kind, trigger->character);
}

void EditorCoordinator::resolveSelectedCompletion()
{
    const std::optional<CompletionItem> selected = completionState_.selectedItem();
    if (!completionProvider_ || !selected || resolvedCompletions_.contains(selected->id))
        return;
    // A newer resolve, or a closed editor, drops this answer.
    const qint64 generation = ++completionResolveGeneration_;
    auto* watcher = new QFutureWatcher<CompletionItem>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, id = selected->id] {
        watcher->deleteLater();
        if (generation != completionResolveGeneration_ || !watcher->future().isResultReadyAt(0))
            return;
        resolvedCompletions_.insert(id, watcher->future().result());
    });
    watcher->setFuture(completionProvider_->resolve(*selected));
}

CompletionAcceptance EditorCoordinator::mergingResolvedCompletion(CompletionAcceptance acceptance) const
{
    if (const auto resolved = resolvedCompletions_.constFind(acceptance.item.id); resolved != resolvedCompletions_.constEnd())
        acceptance.item = *resolved;
    return acceptance;
}

std::optional<TextEditResult> EditorCoordinator::applyCompletion(const CompletionAcceptance& acceptance)
{
    const auto application = acceptance.editApplication(buffer());
    if (!application)
        return std::nullopt;
    automaticCompletionTimer_.stop();
    automaticCompletion_.reset();
    // Writing the proposal must not ask for completions of what it wrote.
    suppressAutomaticCompletion_ = true;
    setText(application->result.text);
    session_.select(clamped(application->result.selection));
    return application->result;
}

EditorCoordinator::CompletionKeyOutcome EditorCoordinator::handleCompletionKey(const QString& name)
{
    const CompletionKeyHandlingResult result = completionState_.handleKey(name);
    switch (result.kind) {
    case CompletionKeyHandlingResult::Kind::ignored:
        return {};
    case CompletionKeyHandlingResult::Kind::moved:
        resolveSelectedCompletion();
        publish();
        return { CompletionKeyResult::consumed, std::nullopt };
    case CompletionKeyHandlingResult::Kind::closed:
        // An answer still on its way must not reopen the list.
        ++completionRequestGeneration_;
        automaticCompletionTimer_.stop();
        publish();
        return { CompletionKeyResult::consumed, std::nullopt };
    case CompletionKeyHandlingResult::Kind::accepted:
        break;
    }
    ++completionRequestGeneration_;
    const auto edit = applyCompletion(mergingResolvedCompletion(*result.acceptance));
    publish();
    return { CompletionKeyResult::consumed, edit };
}

std::optional<TextEditResult> EditorCoordinator::acceptCompletion(qsizetype index)
{
    if (!completionState_.session)
        return std::nullopt;
    const CompletionSession& session = *completionState_.session;
    if (index < 0 || index >= session.filteredItems.size())
        return std::nullopt;
    const CompletionAcceptance acceptance { session.filteredItems[index], session.query, session.anchor, session.replacementRange };
    completionState_.close();
    ++completionRequestGeneration_;
    const auto edit = applyCompletion(mergingResolvedCompletion(acceptance));
    publish();
    return edit;
}

void EditorCoordinator::closeCompletion()
{
    completionState_.close();
    ++completionRequestGeneration_;
    publish();
}

} // namespace EditorUI
