#pragma once

#include "EditorSyntaxTreeSitter/TreeSitterGrammar.h"

#include "EditorEngine/Syntax/EditorMemoryPressureMonitor.h"

#include <QHash>

#include <memory>
#include <mutex>

namespace EditorSyntaxTreeSitter {

// The grammars by language, built on first use and kept for the process, and the editor's
// memory-pressure monitor, whose rises trim every grammar's tree cache: to 8 trees on a warning,
// 2 on a critical report. Trims run on a worker thread, so the main thread never waits for a
// grammar busy with a long parse.
class TreeSitterGrammarRegistry {
public:
    // The process-wide registry; created on first use, never destroyed.
    static std::shared_ptr<TreeSitterGrammarRegistry> shared();
    // A registry of its own, its monitor started on the application's main thread (when there is
    // an application); `options` set where the monitor's pressure events come from.
    static std::shared_ptr<TreeSitterGrammarRegistry> create(
        Platform::MemoryPressureSource::Options options = Platform::MemoryPressureSource::Options {});
    ~TreeSitterGrammarRegistry();

    // The grammar of a language id (any letter case); none for other ids, or when the grammar
    // cannot be built (the next request tries again).
    std::shared_ptr<TreeSitterGrammar> grammar(const QString& languageID);
    // Trims the tree cache of every grammar built so far.
    void trimAllCaches(qsizetype keeping);
    // Drops the trees of one document from every grammar's cache.
    void forgetDocument(const QString& key);

    // Lives on the main thread; null without an application.
    EditorEngine::EditorMemoryPressureMonitor* pressureMonitor() const { return pressureMonitor_; }

    // The highlight query text of a language id's grammar; empty for ids without one.
    static QByteArray highlightsQuerySource(const QString& languageID);

private:
    TreeSitterGrammarRegistry() = default;

    std::mutex lock_;
    QHash<QString, std::shared_ptr<TreeSitterGrammar>> cache_;
    EditorEngine::EditorMemoryPressureMonitor* pressureMonitor_ = nullptr;
};

} // namespace EditorSyntaxTreeSitter
