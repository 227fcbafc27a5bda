/*
 * Maps language ids to a small set of grammars, builds each on request and keeps it under a lock.
 * It also ties a memory-pressure monitor to the trimming of their tree caches. The monitor refers
 * back to the registry only weakly and passes the trimming to the thread pool. Work that may wait
 * on a grammar, such as trimming or forgetting, is done on a copied list after the registry's own
 * lock is released.
 */
#include "EditorSyntaxTreeSitter/TreeSitterGrammarRegistry.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

extern "C" {
const TSLanguage* tree_sitter_json(void);
const TSLanguage* tree_sitter_typescript(void);
const TSLanguage* tree_sitter_tsx(void);
const TSLanguage* tree_sitter_swift(void);
}

namespace EditorSyntaxTreeSitter {

namespace {

enum class Kind { typeScript, tsx, json, swift };

std::optional<Kind> kindFor(const QString& languageID)
{
    // Several ids share a grammar, and with it one tree cache: "js" and "tsx" both lead to
    // Kind::tsx. The table is never deleted, so a worker still running while the process exits can
    // read it.
    static const QHash<QString, Kind>* const kinds = new QHash<QString, Kind> {
        { "typescript", Kind::typeScript },
        { "ts", Kind::typeScript },
        { "typescriptreact", Kind::tsx },
        { "tsx", Kind::tsx },
        { "javascript", Kind::tsx },
        { "js", Kind::tsx },
        { "javascriptreact", Kind::tsx },
        { "jsx", Kind::tsx },
        { "json", Kind::json },
        { "jsonc", Kind::json },
        { "swift", Kind::swift },
    };
    const auto found = kinds->constFind(languageID.toLower());
    return found == kinds->cend() ? std::nullopt : std::optional(*found);
}

// The cache is keyed by kind, not by language id, so that aliases such as "ts" and "typescript"
// find the same grammar.
QString keyOf(Kind kind)
{
    switch (kind) {
    case Kind::typeScript:
        return QStringLiteral("typeScript");
    case Kind::tsx:
        return QStringLiteral("tsx");
    case Kind::json:
        return QStringLiteral("json");
    case Kind::swift:
        return QStringLiteral("swift");
    }
    return {};
}

const TSLanguage* languageOf(Kind kind)
{
    switch (kind) {
    case Kind::typeScript:
        return tree_sitter_typescript();
    case Kind::tsx:
        return tree_sitter_tsx();
    case Kind::json:
        return tree_sitter_json();
    case Kind::swift:
        return tree_sitter_swift();
    }
    return nullptr;
}

QByteArray querySource(Kind kind)
{
    // TypeScript and TSX share one query text, which is compiled separately for each language.
    const char* name = kind == Kind::json ? "json" : kind == Kind::swift ? "swift" : "typescript";
    QFile file(QStringLiteral(":/tolva/tree-sitter/queries/%1.scm").arg(QLatin1String(name)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The monitor is a QObject of the main thread whoever creates the registry (the first
// tokenization usually runs on a worker); deleted there too.
void deleteOnItsThread(QObject* object)
{
    if (!object)
        return;
    // A QObject must not be deleted from another thread while its own may be delivering events to
    // it; deleteLater leaves the deletion to that thread's event loop.
    if (object->thread() == QThread::currentThread())
        delete object;
    else
        object->deleteLater();
}

} // namespace

std::shared_ptr<TreeSitterGrammarRegistry> TreeSitterGrammarRegistry::shared()
{
    // Initialising a local static is thread-safe, so simultaneous first calls get the same
    // registry.
    static const std::shared_ptr<TreeSitterGrammarRegistry>* const registry
        = new std::shared_ptr<TreeSitterGrammarRegistry>(create());
    return *registry;
}

std::shared_ptr<TreeSitterGrammarRegistry> TreeSitterGrammarRegistry::create(Platform::MemoryPressureSource::Options options)
{
    std::shared_ptr<TreeSitterGrammarRegistry> registry(new TreeSitterGrammarRegistry);
    // Without an application there is no main thread to hold the monitor; the registry still
    // works, but its caches are trimmed only on direct calls and by their own capacity.
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return registry;

    auto* monitor = new EditorEngine::EditorMemoryPressureMonitor(std::move(options));
    // A strong pointer in the callback would keep the registry alive through its own monitor, and
    // the destructor that deletes the monitor would never run.
    const std::weak_ptr<TreeSitterGrammarRegistry> weak = registry;
    monitor->onPressure = [weak](EditorEngine::EditorMemoryPressureLevel level) {
        if (weak.expired())
            return;
        const qsizetype keeping = level == EditorEngine::EditorMemoryPressureLevel::critical ? 2 : 8;
        QThreadPool::globalInstance()->start([weak, keeping] {
            // Locked again in the job, as the registry may have gone since it was queued. `alive`
            // can turn out to be the last owner, in which case the registry is destroyed on this
            // worker; hence deleteOnItsThread.
            if (const auto alive = weak.lock())
                alive->trimAllCaches(keeping);
        });
    };
    registry->pressureMonitor_ = monitor;
    if (QThread::currentThread() == application->thread()) {
        monitor->start();
    } else {
        // An object can only be moved away from the thread it lives in, here the creating one. The
        // queued call then runs start() on the main thread once its event loop gets to it.
        monitor->moveToThread(application->thread());
        QMetaObject::invokeMethod(monitor, &EditorEngine::EditorMemoryPressureMonitor::start, Qt::QueuedConnection);
    }
    return registry;
}

TreeSitterGrammarRegistry::~TreeSitterGrammarRegistry()
{
    deleteOnItsThread(pressureMonitor_);
}

QByteArray TreeSitterGrammarRegistry::highlightsQuerySource(const QString& languageID)
{
    const auto kind = kindFor(languageID);
    return kind ? querySource(*kind) : QByteArray();
}

std::shared_ptr<TreeSitterGrammar> TreeSitterGrammarRegistry::grammar(const QString& languageID)
{
    const auto kind = kindFor(languageID);
    if (!kind)
        return nullptr;
    const QString key = keyOf(*kind);
    {
        // Held just for the lookup, so that building one grammar does not block requests for the
        // others.
        const std::scoped_lock guard(lock_);
        if (const auto found = cache_.constFind(key); found != cache_.cend())
            return *found;
    }
    // Built outside the lock: two threads may build one grammar at once, the last stored stays.
    std::shared_ptr<TreeSitterGrammar> built = TreeSitterGrammar::make(languageOf(*kind), querySource(*kind));
    if (!built)
        return nullptr;
    const std::scoped_lock guard(lock_);
    // A later insert replaces the stored pointer, while callers holding the earlier grammar keep
    // it alive through their own.
    cache_.insert(key, built);
    return built;
}

void TreeSitterGrammarRegistry::trimAllCaches(qsizetype keeping)
{
    QList<std::shared_ptr<TreeSitterGrammar>> grammars;
    {
        // The list is copied so that lock_ is free during the trimming: trimCache() can wait for a
        // long parse, and grammar() would otherwise wait with it.
        const std::scoped_lock guard(lock_);
        grammars = cache_.values();
    }
    for (const auto& grammar : grammars)
        grammar->trimCache(keeping);
}

// The key does not tell which language the document was parsed as, so every grammar built so far
// is asked; those without the key do nothing.
void TreeSitterGrammarRegistry::forgetDocument(const QString& key)
{
    QList<std::shared_ptr<TreeSitterGrammar>> grammars;
    {
        const std::scoped_lock guard(lock_);
        grammars = cache_.values();
    }
    for (const auto& grammar : grammars)
        grammar->forget(key);
}

} // namespace EditorSyntaxTreeSitter
