#pragma once

#include "EditorEngine/Syntax/RegexSyntaxGrammar.h"

#include "Unicode/IcuRegex.h"

#include <QHash>

#include <mutex>
#include <vector>

namespace EditorEngine {

// A rule ready to run. Copies share the compiled pattern and each keeps a matcher of its own, so
// every call copies the rules it runs and matches on its own thread.
struct CompiledRegexSyntaxRule {
    Unicode::IcuRegex regex;
    EditorDomain::EditorSyntaxTokenKind kind;
    qint64 captureGroup;
};

struct RegexSyntaxCompilationKey {
    QString languageID;
    QString signature;
    bool operator==(const RegexSyntaxCompilationKey&) const = default;
};

size_t qHash(const RegexSyntaxCompilationKey& key, size_t seed = 0);

// Compiled rules by language id and rule list, shared by every regex provider of the process.
// Entries are never removed.
class RegexSyntaxCompilationCache {
public:
    static RegexSyntaxCompilationCache& shared();

    // The rules compiled in order; a pattern that does not compile is left out.
    std::vector<CompiledRegexSyntaxRule> compiledRules(const QString& languageID, const QList<RegexSyntaxRule>& rules);

    // Each rule's pattern, kind name, options and capture group joined with U+001F, the rules
    // joined with U+001E.
    static QString signature(const QList<RegexSyntaxRule>& rules);

private:
    RegexSyntaxCompilationCache() = default;
    std::mutex lock_;
    QHash<RegexSyntaxCompilationKey, std::vector<CompiledRegexSyntaxRule>> compiledRules_;
};

} // namespace EditorEngine
