#pragma once

#include "EditorEngine/Syntax/SyntaxTokenPipeline.h"
#include "EditorEngine/Syntax/SyntaxTokenRequest.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

namespace EditorUI {

// Syntax tokens of an editor's text, computed off the main thread after a quiet time of 60 ms
// (the first request at once); only the newest request's tokens are delivered. The snapshot is
// taken on the main thread when the work starts, so a burst of edits is tokenized once, from the
// latest text. Main thread.
class EditorTokenizationController final : public QObject {
    Q_OBJECT
public:
    static constexpr int debounceMs = 60;

    explicit EditorTokenizationController(QObject* parent = nullptr);
    ~EditorTokenizationController() override;

    void schedule(const EditorEngine::SyntaxTokenRequest& request, std::function<EditorEngine::TextBuffer()> snapshot);
    // Drops the request waiting or running: nothing of it is delivered.
    void cancel();
    qint64 generation() const { return generation_; }
    // Whether a request was ever started (the first one starts at once).
    bool hasStarted() const { return started_; }

    std::function<void(const QList<EditorDomain::EditorSyntaxToken>&)> onTokens;
    EditorEngine::EditorSyntaxTokenizer tokenizer;

private:
    void start();
    void deliver(const QList<EditorDomain::EditorSyntaxToken>& tokens, qint64 generation);

    qint64 generation_ = 0;
    bool started_ = false;
    QTimer debounce_;
    EditorEngine::SyntaxTokenRequest request_;
    std::function<EditorEngine::TextBuffer()> snapshot_;
    // Shared with running work so a late result finds the controller gone.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace EditorUI
