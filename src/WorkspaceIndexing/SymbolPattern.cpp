#include "WorkspaceIndexing/SymbolPattern.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace WorkspaceIndexing {

using EditorDomain::EditorLanguageIdentifier;
using Kind = WorkspaceIndexingDomain::WorkspaceSymbolKind;

namespace {

enum class Family { swift, script, python, kotlin, javaCSharp, cCpp, count };

std::optional<Family> familyOf(EditorLanguageIdentifier language)
{
    switch (language) {
    case EditorLanguageIdentifier::swift:
        return Family::swift;
    case EditorLanguageIdentifier::javascript:
    case EditorLanguageIdentifier::javascriptReact:
    case EditorLanguageIdentifier::typescript:
    case EditorLanguageIdentifier::typescriptReact:
        return Family::script;
    case EditorLanguageIdentifier::python:
        return Family::python;
    case EditorLanguageIdentifier::kotlin:
        return Family::kotlin;
    case EditorLanguageIdentifier::java:
    case EditorLanguageIdentifier::csharp:
        return Family::javaCSharp;
    case EditorLanguageIdentifier::c:
    case EditorLanguageIdentifier::cpp:
        return Family::cCpp;
    default:
        return std::nullopt;
    }
}

struct Source {
    Kind kind;
    const char16_t* pattern;
};

std::vector<Source> sources(Family family)
{
    switch (family) {
    case Family::swift:
        return {
            { Kind::class_, uR"(^\s*(?:(?:public|private|internal|fileprivate|open)\s+)*(?:final\s+)?class\s+([A-Za-z_]\w*)\b)" },
            { Kind::struct_, uR"(^\s*(?:(?:public|private|internal|fileprivate|open)\s+)*struct\s+([A-Za-z_]\w*)\b)" },
            { Kind::enum_, uR"(^\s*(?:(?:public|private|internal|fileprivate|open)\s+)*enum\s+([A-Za-z_]\w*)\b)" },
            { Kind::protocol, uR"(^\s*(?:(?:public|private|internal|fileprivate|open)\s+)*protocol\s+([A-Za-z_]\w*)\b)" },
            { Kind::function, uR"(^\s*(?:(?:public|private|internal|fileprivate|open)\s+)*(?:static\s+)?func\s+([A-Za-z_]\w*)\b)" },
            { Kind::variable, uR"(^\s*(?:(?:public|private|internal|fileprivate|open)\s+)*(?:let|var)\s+([A-Za-z_]\w*)\b)" },
        };
    case Family::script:
        return {
            { Kind::class_, uR"(^\s*(?:export\s+)?(?:default\s+)?(?:abstract\s+)?class\s+([A-Za-z_$][\w$]*)\b)" },
            { Kind::interface, uR"(^\s*(?:export\s+)?interface\s+([A-Za-z_$][\w$]*)\b)" },
            { Kind::type, uR"(^\s*(?:export\s+)?type\s+([A-Za-z_$][\w$]*)\b)" },
            { Kind::function, uR"(^\s*(?:export\s+)?(?:async\s+)?function\s+([A-Za-z_$][\w$]*)\b)" },
            { Kind::constant, uR"(^\s*(?:export\s+)?(?:const|let|var)\s+([A-Za-z_$][\w$]*)\b)" },
        };
    case Family::python:
        return {
            { Kind::class_, uR"(^\s*class\s+([A-Za-z_]\w*)\b)" },
            { Kind::function, uR"(^\s*(?:async\s+)?def\s+([A-Za-z_]\w*)\b)" },
        };
    case Family::kotlin:
        return {
            { Kind::class_, uR"(^\s*(?:(?:public|private|internal|protected)\s+)*(?:data\s+)?class\s+([A-Za-z_]\w*)\b)" },
            { Kind::interface, uR"(^\s*(?:(?:public|private|internal|protected)\s+)*interface\s+([A-Za-z_]\w*)\b)" },
            { Kind::function, uR"(^\s*(?:(?:public|private|internal|protected)\s+)*fun\s+([A-Za-z_]\w*)\b)" },
            { Kind::variable, uR"(^\s*(?:(?:public|private|internal|protected)\s+)*(?:val|var)\s+([A-Za-z_]\w*)\b)" },
        };
    case Family::javaCSharp:
        return {
            { Kind::class_, uR"(^\s*(?:(?:public|private|internal|protected|static|final|abstract|sealed)\s+)*(?:class|record)\s+([A-Za-z_]\w*)\b)" },
            { Kind::interface, uR"(^\s*(?:(?:public|private|internal|protected|static|final|abstract|sealed)\s+)*interface\s+([A-Za-z_]\w*)\b)" },
            { Kind::enum_, uR"(^\s*(?:(?:public|private|internal|protected|static|final|abstract|sealed)\s+)*enum\s+([A-Za-z_]\w*)\b)" },
        };
    case Family::cCpp:
        return {
            // A type is named as written (`Outer::Inner` for a nested one defined out of its
            // class); a line that ends in ";" before any "{" declares it (`class X;`) or a
            // variable of it (`struct stat st;`), and defines nothing.
            { Kind::class_, uR"(^\s*(?:class|struct)\s+([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)\b(?![^{]*;\s*(?://.*)?$))" },
            { Kind::enum_, uR"(^\s*enum\s+(?:class\s+)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)\b(?![^{]*;\s*(?://.*)?$))" },
            // A definition: specifiers, a return type, the name (a class's prefix left out) and its
            // parameters, on one line that is neither a statement (a keyword first) nor a
            // declaration or call (a ";" at its end).
            { Kind::function,
                uR"(^\s*(?:(?:static|inline|extern|virtual|constexpr|consteval|explicit|friend|const|volatile|unsigned|signed|long|short|struct|enum|union)\s+)*)"
                uR"((?!(?:return|else|if|while|for|switch|case|do|goto|sizeof|new|delete|throw|typedef|using|namespace|template|co_return|co_yield|co_await|operator)\b))"
                uR"([A-Za-z_][\w:<>,]*(?:\s*[*&]+\s*|\s+)(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*\((?!.*;\s*(?://.*)?$))" },
        };
    case Family::count:
        break;
    }
    return {};
}

// The words a declaration of each family can begin with, after its leading white space: the
// modifiers and keywords that open the alternatives of its patterns.
std::vector<std::u16string_view> leadingWords(Family family)
{
    switch (family) {
    case Family::swift:
        return { u"public", u"private", u"internal", u"fileprivate", u"open", u"final", u"class", u"struct", u"enum", u"protocol", u"static",
            u"func", u"let", u"var" };
    case Family::script:
        return { u"export", u"default", u"abstract", u"class", u"interface", u"type", u"async", u"function", u"const", u"let", u"var" };
    case Family::python:
        return { u"class", u"async", u"def" };
    case Family::kotlin:
        return { u"public", u"private", u"internal", u"protected", u"data", u"class", u"interface", u"fun", u"val", u"var" };
    case Family::javaCSharp:
        return { u"public", u"private", u"internal", u"protected", u"static", u"final", u"abstract", u"sealed", u"class", u"record", u"interface",
            u"enum" };
    case Family::cCpp:
        // A definition's return type may be any name.
        return {};
    case Family::count:
        break;
    }
    return {};
}

// The process's compiled sets; a pattern that does not compile is left out.
const std::vector<SymbolPattern>& compiledSet(Family family)
{
    static const std::array<std::vector<SymbolPattern>, static_cast<size_t>(Family::count)> sets = [] {
        std::array<std::vector<SymbolPattern>, static_cast<size_t>(Family::count)> all;
        for (size_t f = 0; f < all.size(); ++f) {
            for (const Source& source : sources(static_cast<Family>(f))) {
                if (auto expression = Unicode::IcuRegex::compile(source.pattern))
                    all[f].push_back({ source.kind, std::move(*expression) });
            }
        }
        return all;
    }();
    return sets[static_cast<size_t>(family)];
}

// ICU's \s is [\t\n\f\r\p{Z}]; every white space counts here, a superset, so no line that could
// match is held back.
bool isLeadingSpace(char16_t c)
{
    if (c == u' ' || c == u'\t')
        return true;
    if (c < 0x80)
        return c == u'\n' || c == u'\f' || c == u'\r' || c == u'\v';
    const int8_t type = u_charType(c);
    return u_isUWhiteSpace(c) || type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

} // namespace

const std::vector<SymbolPattern>& SymbolPattern::patterns(EditorLanguageIdentifier language)
{
    static const std::vector<SymbolPattern> none;
    const std::optional<Family> family = familyOf(language);
    if (!family)
        return none;
    // Copies share the compiled patterns and bring matchers of this thread's own.
    thread_local std::array<std::optional<std::vector<SymbolPattern>>, static_cast<size_t>(Family::count)> local;
    auto& set = local[static_cast<size_t>(*family)];
    if (!set)
        set = compiledSet(*family);
    return *set;
}

bool SymbolPattern::mayDeclare(EditorLanguageIdentifier language, QStringView line)
{
    const std::optional<Family> family = familyOf(language);
    if (!family)
        return false;
    qsizetype start = 0;
    while (start < line.size() && isLeadingSpace(line[start].unicode()))
        ++start;
    const std::u16string_view rest(reinterpret_cast<const char16_t*>(line.utf16()) + start, static_cast<size_t>(line.size() - start));
    static const std::array<std::vector<std::u16string_view>, static_cast<size_t>(Family::count)> words = [] {
        std::array<std::vector<std::u16string_view>, static_cast<size_t>(Family::count)> all;
        for (size_t f = 0; f < all.size(); ++f)
            all[f] = leadingWords(static_cast<Family>(f));
        return all;
    }();
    if (*family == Family::cCpp) {
        if (rest.empty() || !(rest.front() == u'_' || (rest.front() < 0x80 && std::isalpha(static_cast<unsigned char>(rest.front())))))
            return false;
        if (rest.starts_with(u"class") || rest.starts_with(u"struct") || rest.starts_with(u"enum"))
            return true;
        // A definition has parameters and no ";" at its end, which most lines of a body have;
        // before the parameters come only names, spaces and the type's punctuation, never the
        // "=" or "." of a statement.
        const size_t open = rest.find(u'(');
        if (open == std::u16string_view::npos || rest[rest.find_last_not_of(u" \t\r\f\v")] == u';')
            return false;
        return std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(open), [](char16_t c) {
            return c >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) || std::isspace(static_cast<unsigned char>(c))
                || std::u16string_view(u"_:<>,*&").find(c) != std::u16string_view::npos;
        });
    }
    for (const std::u16string_view word : words[static_cast<size_t>(*family)]) {
        if (rest.starts_with(word))
            return true;
    }
    return false;
}

} // namespace WorkspaceIndexing
