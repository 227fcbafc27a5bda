/*
 * Compiles each rule list once per language: a request turns the rules into a key, looks it up
 * under the lock and compiles only on a miss. Both paths return a copy, so that callers never run
 * the stored matchers themselves.
 */
#include "EditorEngine/Syntax/RegexSyntaxCompilationCache.h"

#include "EditorEngine/TextBuffer.h"

#include "DomainCoding/RawValues.h"

#include <QStringList>

namespace EditorEngine {

size_t qHash(const RegexSyntaxCompilationKey& key, size_t seed)
{
    return qHashMulti(seed, key.languageID, key.signature);
}

RegexSyntaxCompilationCache& RegexSyntaxCompilationCache::shared()
{
    static RegexSyntaxCompilationCache* const cache = new RegexSyntaxCompilationCache;
    return *cache;
}

QString RegexSyntaxCompilationCache::signature(const QList<RegexSyntaxRule>& rules)
{
    QStringList parts;
    parts.reserve(rules.size());
    for (const RegexSyntaxRule& rule : rules) {
        // Every field of the rule goes in, so that lists differing in just one option or capture
        // group do not share an entry. The order of the rules counts too.
        parts << rule.pattern + QChar(0x1F) + DomainCoding::rawValue(rule.kind) + QChar(0x1F) + QString::number(rule.options)
                + QChar(0x1F) + QString::number(rule.captureGroup);
    }
    return parts.join(QChar(0x1E));
}

std::vector<CompiledRegexSyntaxRule> RegexSyntaxCompilationCache::compiledRules(const QString& languageID,
    const QList<RegexSyntaxRule>& rules)
{
    RegexSyntaxCompilationKey key { languageID, signature(rules) };
    {
        const std::scoped_lock guard(lock_);
        // Copied while the lock is held, since an insert by another thread could move the entry.
        if (const auto found = compiledRules_.constFind(key); found != compiledRules_.cend())
            return *found;
    }
    // Compiled outside the lock: two threads may compile the same list, the last store stays.
    std::vector<CompiledRegexSyntaxRule> compiled;
    compiled.reserve(static_cast<size_t>(rules.size()));
    for (const RegexSyntaxRule& rule : rules) {
        auto regex = Unicode::IcuRegex::compile(u16(rule.pattern), (rule.options & RegexSyntaxRule::caseInsensitive) != 0);
        // The shortened list is what gets cached, so a rejected pattern is not tried again for
        // this key, and positions may differ from those in `rules`.
        if (regex)
            compiled.push_back(CompiledRegexSyntaxRule { std::move(*regex), rule.kind, rule.captureGroup });
    }
    const std::scoped_lock guard(lock_);
    compiledRules_.insert(std::move(key), compiled);
    return compiled;
}

} // namespace EditorEngine
