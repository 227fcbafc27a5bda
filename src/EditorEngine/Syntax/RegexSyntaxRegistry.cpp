/*
 * Defines the built-in grammars as lists of regex rules and spreads them into a table with one
 * entry for each language id. C-like and similar languages come from a shared builder fed with
 * word lists, while the others spell out their rules. The patterns are run on one line at a time,
 * so ^ and $ stand for the ends of a line and no match crosses lines. Rule order settles only the
 * order of tokens with equal ranges, because the matches are sorted afterwards.
 */
#include "EditorEngine/Syntax/RegexSyntaxRegistry.h"

namespace EditorEngine {

using Kind = EditorDomain::EditorSyntaxTokenKind;

namespace {

// The pattern is read up to its terminating zero. The capture group matters where a pattern needs
// context, such as indentation, that should not be coloured.
RegexSyntaxRule rule(Kind kind, const char16_t* pattern, quint32 options = 0, qint64 captureGroup = 0)
{
    return RegexSyntaxRule { QString::fromUtf16(pattern), kind, options, captureGroup };
}

QString wordAlternation(const QStringList& words)
{
    // The words go in unescaped, so they must be free of regex signs. "if" and "in" become
    // \b(?:if|in)\b, which finds "in" but not the start of "int".
    return QStringLiteral("\\b(?:") + words.join(u'|') + QStringLiteral(")\\b");
}

QStringList words(const char* spaceSeparated)
{
    // Empty parts are skipped because a doubled space, easily made where two literals join, would
    // otherwise put an empty word into the alternation.
    return QString::fromLatin1(spaceSeparated).split(u' ', Qt::SkipEmptyParts);
}

QList<RegexSyntaxGrammar> makeBuiltInGrammars()
{
    constexpr quint32 ci = RegexSyntaxRule::caseInsensitive;
    const QString slashes = QStringLiteral("//.*$");
    const QString hash = QStringLiteral("#.*$");
    QList<RegexSyntaxGrammar> grammars;

    grammars << RegexSyntaxGrammar::cLike({ "javascript", "javascriptreact", "typescript", "typescriptreact" },
        words("as async await break case catch class const continue default do else export extends finally for from "
              "function if import in instanceof interface let new of return switch throw try type var while yield"),
        words("Array Boolean Date Document HTMLElement HTMLDivElement Map Math Number Object Promise Record Set String "
              "console document window"),
        slashes);
    grammars << RegexSyntaxGrammar::cLike({ "swift" },
        words("actor as associatedtype await break case catch class continue default defer do else enum extension for "
              "func guard if import in init let private protocol public return self static struct switch throw try var while"),
        words("Array Bool CGFloat Dictionary Double Int Set String URL View"), slashes);
    grammars << RegexSyntaxGrammar::cLike({ "python" },
        words("and as assert async await break class continue def del elif else except False finally for from global if "
              "import in is lambda None nonlocal not or pass raise return True try while with yield"),
        words("dict enumerate float int len list print range set str tuple"), hash);
    // Here true, false and nullptr stand among the types and get that kind; the C# list below has
    // true, false and null as keywords.
    grammars << RegexSyntaxGrammar::cLike({ "c", "cpp" },
        words("auto break case class const continue default delete do else enum extern for if inline namespace new "
              "private protected public return sizeof static struct switch template typedef typename union using "
              "virtual void volatile while"),
        words("bool char double false float int long nullptr short size_t std true"), slashes);
    grammars << RegexSyntaxGrammar::cLike({ "csharp" },
        words("abstract as async await base break case catch class const continue default delegate do else enum event "
              "false finally for foreach if in interface internal is namespace new null override private protected "
              "public readonly return static struct switch this throw true try using var virtual void while"),
        words("bool Console DateTime decimal double Guid int List object string Task"), slashes);

    // In the quoted patterns a backslash takes the next character with it, so "a\"b" is one string
    // and does not end at the inner quote.
    grammars << RegexSyntaxGrammar { { "json" },
        {
            rule(Kind::property, uR"re("(?:\\.|[^"\\])*"\s*:)re"),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*")re"),
            rule(Kind::keyword, uR"re(\b(?:true|false|null)\b)re"),
            rule(Kind::number, uR"re(\b-?\d+(?:\.\d+)?\b)re"),
        } };
    // The keyword rule takes the first name on a line only if a brace follows on that line: "body"
    // in `body {`, but not "color" in `color: red;`. The comment rule needs both ends on one line;
    // longer comments come from the provider's scan of the whole text.
    grammars << RegexSyntaxGrammar { { "css" },
        {
            rule(Kind::type, uR"re(([#.][A-Za-z_][\w-]*))re"),
            rule(Kind::property, uR"re(([A-Za-z-]+)(?=\s*:))re"),
            rule(Kind::number, uR"re(#[0-9A-Fa-f]{3,8}\b)re"),
            rule(Kind::number, uR"re(\b-?\d+(?:\.\d+)?(?:px|rem|em|vh|vw|%|s|ms)?\b)re"),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')re"),
            rule(Kind::keyword, uR"re(^\s*([A-Za-z][\w-]*)\b(?=[^{]*\{))re", 0, 1),
            rule(Kind::comment, uR"re(/\*.*?\*/)re"),
        } };
    // Group 1 leaves out the bracket, so `</div>` colours just "div". An attribute needs white
    // space before it and an equals sign right after: `<a href="x" hidden>` gives href but not
    // hidden.
    grammars << RegexSyntaxGrammar { { "html" },
        {
            rule(Kind::comment, uR"re(<!--.*?-->)re"),
            rule(Kind::keyword, uR"re(</?([A-Za-z][\w:-]*))re", 0, 1),
            rule(Kind::property, uR"re(\s([A-Za-z_:][\w:.-]*)(?=\=))re", 0, 1),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*')re"),
            rule(Kind::comment, uR"re(<!DOCTYPE\s+html>)re", ci),
        } };
    // A heading needs one to six signs and then white space, so "## Title" matches and "#tag" does
    // not. Code in backquotes is given the string kind, which also hides a link written inside it.
    grammars << RegexSyntaxGrammar { { "markdown" },
        {
            rule(Kind::heading, uR"re(^#{1,6}\s.*$)re"),
            rule(Kind::string, uR"re(`[^`]+`)re"),
            rule(Kind::keyword, uR"re(\*\*[^*]+\*\*)re"),
            rule(Kind::number, uR"re(^\s*[-*+]\s)re"),
            rule(Kind::link, uR"re(\[[^\]]+\]\([^)]+\))re"),
        } };
    // The shared rules treat backquotes as quotes, so a backquoted command comes out as a string.
    grammars << RegexSyntaxGrammar::cLike({ "shellscript", "shell" },
        words("case do done elif else esac fi for function if in then while"),
        words("cd echo export mkdir npm pwd rm swift"), hash);
    // In "- name: x" the dash and the space are matched but lie outside the group, leaving "name".
    // Single quotes have no backslash escapes: 'it''s' gives two adjoining strings. The attribute
    // rule finds anchors and aliases such as &base and *base.
    grammars << RegexSyntaxGrammar { { "yaml" },
        {
            rule(Kind::comment, uR"re(#.*$)re"),
            rule(Kind::property, uR"re(^\s*-?\s*([A-Za-z0-9_][\w.-]*)\s*:)re", 0, 1),
            rule(Kind::keyword, uR"re(\b(?:true|false|null|yes|no|on|off)\b)re", ci),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'(?:[^'])*')re"),
            rule(Kind::number, uR"re(\b-?\d+(?:\.\d+)?\b)re"),
            rule(Kind::attribute, uR"re([&*][A-Za-z0-9_-]+)re"),
        } };
    // The type rule takes both [server] and [[servers]], without their indentation. Backslashes
    // mean nothing in single quotes, so 'C:\dir\' ends at its last quote.
    grammars << RegexSyntaxGrammar { { "toml" },
        {
            rule(Kind::comment, uR"re(#.*$)re"),
            rule(Kind::type, uR"re(^\s*(\[\[?[^\]]+\]\]?))re", 0, 1),
            rule(Kind::property, uR"re(^\s*([A-Za-z0-9_.-]+)\s*(?=\=))re", 0, 1),
            rule(Kind::keyword, uR"re(\b(?:true|false)\b)re"),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'[^']*')re"),
            rule(Kind::number, uR"re(\b-?\d+(?:\.\d+)?\b)re"),
        } };
    // For `export NAME=1` the property rule steps over the export word and captures NAME, while
    // the keyword rule colours export on its own.
    grammars << RegexSyntaxGrammar { { "ini", "dotenv" },
        {
            rule(Kind::comment, uR"re([#;].*$)re"),
            rule(Kind::type, uR"re(^\s*(\[[^\]]+\]))re", 0, 1),
            rule(Kind::property, uR"re((?:^|\s)(?:export\s+)?([A-Za-z_][\w.-]*)\s*(?=\=))re", 0, 1),
            rule(Kind::keyword, uR"re(\bexport\b)re"),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'[^']*')re"),
            rule(Kind::number, uR"re(\b-?\d+(?:\.\d+)?\b)re"),
        } };
    // Instructions match in either case but only as the first word of a line; AS, which stands
    // later in the line, has its own rule. The closing brace of a variable is optional, so
    // `${HOME:-x}` is coloured up to the end of HOME.
    grammars << RegexSyntaxGrammar { { "dockerfile" },
        {
            rule(Kind::comment, uR"re(#.*$)re"),
            rule(Kind::keyword,
                uR"re(^\s*(FROM|RUN|CMD|LABEL|MAINTAINER|EXPOSE|ENV|ADD|COPY|ENTRYPOINT|VOLUME|USER|WORKDIR|ARG|ONBUILD|STOPSIGNAL|HEALTHCHECK|SHELL)\b)re",
                ci, 1),
            rule(Kind::keyword, uR"re(\bAS\b)re", ci),
            rule(Kind::variable, uR"re(\$\{?[A-Za-z_]\w*\}?)re"),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'[^']*')re"),
        } };
    // The test for no equals sign after the colon keeps `CC := gcc` from being taken as a target.
    // That line falls to the property rule, which accepts =, :=, ?= and +=.
    grammars << RegexSyntaxGrammar { { "makefile" },
        {
            rule(Kind::comment, uR"re(#.*$)re"),
            rule(Kind::keyword, uR"re(^\.(?:PHONY|DEFAULT|PRECIOUS|SILENT|SUFFIXES|INTERMEDIATE)\b)re"),
            rule(Kind::function, uR"re(^([A-Za-z0-9_./%-]+)\s*:(?!=))re", 0, 1),
            rule(Kind::property, uR"re(^\s*([A-Za-z_]\w*)\s*(?=[:?+]?=))re", 0, 1),
            rule(Kind::variable, uR"re(\$[\(\{][A-Za-z_]\w*[\)\}])re"),
        } };
    // A line that starts with "!" becomes one keyword token to its end, and wildcards within it
    // still get their own tokens on top.
    grammars << RegexSyntaxGrammar { { "ignore" },
        {
            rule(Kind::comment, uR"re(#.*$)re"),
            rule(Kind::keyword, uR"re(^\s*!.*$)re"),
            rule(Kind::number, uR"re([*?]|\[[^\]]*\])re"),
        } };
    // In `<?xml version="1.0"?>` the question mark keeps "xml" from matching as a tag name, while
    // "version" still matches as an attribute.
    grammars << RegexSyntaxGrammar { { "xml" },
        {
            rule(Kind::comment, uR"re(<!--.*?-->)re"),
            rule(Kind::keyword, uR"re(</?([A-Za-z_][\w:.-]*))re", 0, 1),
            rule(Kind::property, uR"re(\s([A-Za-z_:][\w:.-]*)(?=\=))re", 0, 1),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'(?:[^'])*')re"),
        } };
    return grammars;
}

} // namespace

// Languages built here differ only in their words and line comment. `lineComment` is a pattern,
// not plain text, and must itself reach to the end of the line, as //.*$ does. The function rule
// looks ahead for the parenthesis, so in `run (x)` only "run" is coloured.
RegexSyntaxGrammar RegexSyntaxGrammar::cLike(QStringList languageIDs, const QStringList& keywords, const QStringList& types,
    const QString& lineComment)
{
    return RegexSyntaxGrammar { std::move(languageIDs),
        {
            RegexSyntaxRule { wordAlternation(keywords), Kind::keyword, 0, 0 },
            RegexSyntaxRule { wordAlternation(types), Kind::type, 0, 0 },
            rule(Kind::type, uR"re(\b[A-Z][A-Za-z0-9_]*\b)re"),
            rule(Kind::number, uR"re(\b-?\d+(?:\.\d+)?\b)re"),
            rule(Kind::function, uR"re(\b([A-Za-z_$][\w$]*)(?=\s*\())re", 0, 1),
            rule(Kind::string, uR"re("(?:\\.|[^"\\])*"|'(?:\\.|[^'\\])*'|`(?:\\.|[^`\\])*`)re"),
            RegexSyntaxRule { lineComment, Kind::comment, 0, 0 },
        } };
}

RegexSyntaxRegistry::RegexSyntaxRegistry(const QList<RegexSyntaxGrammar>& grammarList)
{
    for (const RegexSyntaxGrammar& grammar : grammarList) {
        // Each id gets the whole grammar; when an id occurs twice, the later grammar replaces the
        // earlier.
        for (const QString& id : grammar.languageIDs)
            grammars.insert(id, grammar);
    }
}

const QList<RegexSyntaxGrammar>& RegexSyntaxRegistry::builtInGrammars()
{
    // Built once, on first use, and never destroyed, so the reference stays valid while the
    // process exits.
    static const QList<RegexSyntaxGrammar>* const grammars = new QList<RegexSyntaxGrammar>(makeBuiltInGrammars());
    return *grammars;
}

const RegexSyntaxRegistry& RegexSyntaxRegistry::defaultRegistry()
{
    static const RegexSyntaxRegistry* const registry = new RegexSyntaxRegistry(builtInGrammars());
    return *registry;
}

} // namespace EditorEngine
