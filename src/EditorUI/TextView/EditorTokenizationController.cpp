/*
 * Runs the tokenizer in the background and brings its result back through the application's event
 * loop. Each schedule or cancel raises generation_; start passes the current number along with the
 * work, and deliver drops a result whose number is no longer current.
 */
#include "EditorUI/TextView/EditorTokenizationController.h"

#include "Common/BackgroundWork.h"

#include <QCoreApplication>
#include <QPointer>

namespace EditorUI {

EditorTokenizationController::EditorTokenizationController(QObject* parent) : QObject(parent)
{
    debounce_.setSingleShot(true);
    debounce_.setInterval(debounceMs);
    connect(&debounce_, &QTimer::timeout, this, &EditorTokenizationController::start);
}

EditorTokenizationController::~EditorTokenizationController() { *alive_ = false; }

void EditorTokenizationController::schedule(const EditorEngine::SyntaxTokenRequest& request, std::function<EditorEngine::TextBuffer()> snapshot)
{
    request_ = request;
    snapshot_ = std::move(snapshot);
    ++generation_;
    if (!started_) {
        start();
        return;
    }
    // Starting a running timer restarts it, so edits less than 60 ms apart keep pushing the work
    // back. If they raise the generation to 2, 3 and 4, start runs once, with 4.
    debounce_.start();
}

void EditorTokenizationController::cancel()
{
    debounce_.stop();
    // Stopping the timer doesn't reach work already running; the new number makes deliver drop its
    // result.
    ++generation_;
}

void EditorTokenizationController::start()
{
    started_ = true;
    const qint64 generation = generation_;
    const EditorEngine::TextBuffer buffer = snapshot_ ? snapshot_() : EditorEngine::TextBuffer();
    QPointer<EditorTokenizationController> self(this);
    // The worker gets its own copies of tokenizer, buffer and request, so a later schedule doesn't
    // change its input.
    const EditorEngine::EditorSyntaxTokenizer worker = tokenizer;
    const EditorEngine::SyntaxTokenRequest request = request_;
    std::ignore = Common::runInBackground([self, worker, buffer, request, generation, alive = alive_] {
        if (!*alive)
            return;
        QList<EditorDomain::EditorSyntaxToken> tokens = worker.tokens(buffer, request);
        QMetaObject::invokeMethod(
            qApp, [self, tokens = std::move(tokens), generation] {
                if (self)
                    self->deliver(tokens, generation);
            },
            Qt::QueuedConnection);
    });
}

void EditorTokenizationController::deliver(const QList<EditorDomain::EditorSyntaxToken>& tokens, qint64 generation)
{
    if (generation == generation_ && onTokens)
        onTokens(tokens);
}

} // namespace EditorUI
