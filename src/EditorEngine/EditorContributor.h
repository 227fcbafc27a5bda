#pragma once

#include "EditorEngine/EditorTransactionReducer.h"

#include "EditorDomain/EditorKeyEvent.h"

namespace EditorEngine {

using EditorDomain::EditorKeyEvent;

// What a contributor sees of the editor when a key arrives.
using EditorContext = EditorState;

// A contributor's answer: carry out a transaction, pass the key on, or swallow it.
struct EditorContributorResult {
    enum class Kind { transaction, ignored, handled };
    Kind kind = Kind::ignored;
    EditorTransaction transaction; // with `transaction`

    static EditorContributorResult with(EditorTransaction transaction) { return { Kind::transaction, std::move(transaction) }; }
    static EditorContributorResult ignored() { return { Kind::ignored, {} }; }
    static EditorContributorResult handled() { return { Kind::handled, {} }; }

    bool operator==(const EditorContributorResult&) const = default;
};

// A key-handling contributor of an editing style (plain text, Markdown, language features, Vim).
// Higher priorities are asked first. Handling may change the contributor's own state.
class EditorContributor {
public:
    virtual ~EditorContributor() = default;
    virtual QString id() const = 0;
    virtual qint64 priority() const = 0;
    virtual EditorContributorResult handle(const EditorKeyEvent& event, const EditorContext& context) = 0;
};

// Reserve a place for the plain-text, Markdown and language-server layers; they take no key.
class PassiveContributor : public EditorContributor {
public:
    PassiveContributor(QString id, qint64 priority) : id_(std::move(id)), priority_(priority) { }
    QString id() const override { return id_; }
    qint64 priority() const override { return priority_; }
    EditorContributorResult handle(const EditorKeyEvent&, const EditorContext&) override { return EditorContributorResult::ignored(); }

private:
    QString id_;
    qint64 priority_;
};

class PlainTextContributor final : public PassiveContributor {
public:
    PlainTextContributor() : PassiveContributor(QStringLiteral("plain-text"), 0) { }
};

class MarkdownContributor final : public PassiveContributor {
public:
    MarkdownContributor() : PassiveContributor(QStringLiteral("markdown"), 10) { }
};

class LSPContributor final : public PassiveContributor {
public:
    LSPContributor() : PassiveContributor(QStringLiteral("lsp"), 20) { }
};

} // namespace EditorEngine
