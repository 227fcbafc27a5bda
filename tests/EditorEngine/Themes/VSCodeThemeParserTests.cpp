/*
 * Follows theme JSON through the parser, first step by step and then as a whole: cleaning away
 * comments and trailing commas, reading hex colours, choosing light or dark, decoding the rules,
 * resolving scopes to colours, and filling palette fields with their fallbacks. Failures are
 * compared by kind, and by message where the wording is fixed. The last test rewrites a folder of
 * real themes with comments and extra commas and expects the parsed result to stay equal.
 */
#include "EditorEngine/Themes/VSCodeScopeResolver.h"
#include "EditorEngine/Themes/VSCodeThemeParser.h"
#include "ThemeTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace EditorEngine;
using ThemeTesting::hex;

namespace {

// A failed parse is reported but does not end the test: the caller gets a default theme, so its
// later comparisons fail too instead of reading a missing value.
ParsedVSCodeTheme parsed(const char* json)
{
    auto result = VSCodeThemeParser::parse(QString::fromUtf8(json));
    EXPECT_TRUE(result.has_value()) << (result ? "" : qPrintable(result.error().message));
    return result.value_or(ParsedVSCodeTheme {});
}

// Resolving under a fixed scheme keeps the result independent of the application's current state.
QString hexOf(const EditorColor& color)
{
    return hex(color.resolved(ColorScheme::light));
}

} // namespace

TEST(VSCodeThemeParser, CleaningDropsCommentsAndTrailingCommasOutsideStrings)
{
    // Removal leaves the surrounding white space alone, so "1, // last" before a line feed becomes
    // "1 " with the line feed kept. A line comment takes the CR of its own CR LF with it. A comma
    // goes when a closing bracket or the end of the text follows, even across a comment; the
    // doubled comma in "[1, , 2]" stays for the JSON reader to refuse.
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        { "[1, 2, ]", "[1, 2 ]" },
        { "{\"a\": 1,\n}", "{\"a\": 1\n}" },
        { "{\"a\": 1, // last\n}", "{\"a\": 1 \n}" },
        { "{\"a\": 1, /* gone */ }", "{\"a\": 1  }" },
        { "[1,", "[1" },
        { "[1, , 2]", "[1, , 2]" },
        { "{\"u\": \"http://x.org/*y*/\" // c\n}", "{\"u\": \"http://x.org/*y*/\" \n}" },
        { "{/* a\nblock */\"k\": \"a\\\"// b\"}", "{\"k\": \"a\\\"// b\"}" },
        { "[1, // note\r\n 2,\r\n]", "[1, \n 2\r\n]" },
        { "[\"a,]\", ]", "[\"a,]\" ]" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(VSCodeThemeParser::stripJSONComments(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(VSCodeThemeParser, HexColoursTakeTheFourLengthsAndOneSign)
{
    // White space at the ends and one "#" are dropped before the length is counted. Three or four
    // digits are doubled, so "abc" reads as AABBCC, and a missing alpha becomes FF. A sign counts
    // towards the length: "+abcde" is six characters with the value 0ABCDE, while "-00001" is
    // refused as negative and "-0000000" passes as zero.
    const struct {
        const char* input;
        const char* expected; // nullptr: no colour
    } cases[] = {
        { "#abc", "#AABBCCFF" },
        { "#abcd", "#AABBCCDD" },
        { "abc", "#AABBCCFF" },
        { "  #FFFFFF \n", "#FFFFFFFF" },
        { "#FFFFFF80", "#FFFFFF80" },
        { "#12345678", "#12345678" },
        { "+abcde", "#0ABCDEFF" },
        { "-0000000", "#00000000" },
        { "#ab", nullptr },
        { "#abcde", nullptr },
        { "#12345G", nullptr },
        { "red", nullptr },
        { "", nullptr },
        { "#", nullptr },
        { "-00001", nullptr },
        { "+-0000", nullptr },
        { "##abcdef", nullptr },
        { "#ab cde", nullptr },
    };
    for (const auto& c : cases) {
        const auto color = VSCodeThemeParser::color(QString::fromUtf8(c.input));
        if (c.expected)
            EXPECT_EQ(color ? hex(*color) : QStringLiteral("none"), QLatin1String(c.expected)) << c.input;
        else
            EXPECT_FALSE(color.has_value()) << c.input;
    }
}

TEST(VSCodeThemeParser, TypeChoosesLightOnlyForTheLightNames)
{
    for (const char* type : { "light", "Light", "HC-LIGHT", "hclight" })
        EXPECT_EQ(VSCodeThemeParser::paletteKind(QString::fromLatin1(type)), EditorThemePaletteKind::light) << type;
    // Names are compared whole, so "lightish" does not count as light, and unknown names mean
    // dark.
    for (const char* type : { "vs", "hc-black", "dark", "", "lightish" })
        EXPECT_EQ(VSCodeThemeParser::paletteKind(QString::fromLatin1(type)), EditorThemePaletteKind::dark) << type;
    EXPECT_EQ(VSCodeThemeParser::paletteKind(std::nullopt), EditorThemePaletteKind::dark);
}

TEST(VSCodeThemeParser, FailuresAreTyped)
{
    using Kind = VSCodeThemeParseError::Kind;
    EXPECT_EQ(VSCodeThemeParser::parse(QByteArray()).error(), VSCodeThemeParseError::emptyInput());
    EXPECT_EQ(VSCodeThemeParser::parse(QByteArray(" \n\t\r\n ")).error(), VSCodeThemeParseError::emptyInput());
    // Empty containers count the same as absent ones.
    EXPECT_EQ(VSCodeThemeParser::parse(QByteArray("{\"colors\": {}, \"tokenColors\": []}")).error(),
        VSCodeThemeParseError::missingColors());
    EXPECT_EQ(VSCodeThemeParser::parse(QByteArray("{\"name\": \"x\"}")).error(), VSCodeThemeParseError::missingColors());

    const auto notUtf8 = VSCodeThemeParseError::invalidJSON(QStringLiteral("The content is not valid UTF-8."));
    // In order: an overlong form, an encoded surrogate, a value above U+10FFFF, a sequence cut
    // short, and a byte that UTF-8 does not use. They have to be refused before the JSON is read,
    // or a decoder could replace them silently.
    for (const char* bytes : { "{\"name\": \"\xC0\x80\"}", "{\"name\": \"\xED\xA0\x80\"}", "{\"name\": \"\xF4\x90\x80\x80\"}",
             "{\"name\": \"\xE2\x82\"}", "\xFF{}" })
        EXPECT_EQ(VSCodeThemeParser::parse(QByteArray(bytes)).error(), notUtf8) << bytes;

    // Text with an unpaired surrogate has no UTF-8 form.
    QString lone = QStringLiteral("{\"name\": \"x\"}");
    // Index 10 lies just before the x, inside the string value, so the JSON syntax around it stays
    // intact.
    lone.insert(10, QChar(0xD800));
    EXPECT_EQ(VSCodeThemeParser::parse(lone).error(),
        VSCodeThemeParseError::invalidJSON(QStringLiteral("The text cannot be encoded as UTF-8.")));

    // The samples cover broken syntax, a top level that is no object, known keys holding the wrong
    // type, and text after the end of the document.
    for (const char* json : { "{\"colors\": {\"a\": \"#fff\"}", "[{\"colors\": {\"a\": \"#fff\"}}]", "\"text\"",
             "{\"colors\": [\"#fff\"]}", "{\"tokenColors\": {}}", "{\"name\": 3, \"colors\": {\"a\": \"#fff\"}}",
             "{\"type\": true, \"colors\": {\"a\": \"#fff\"}}", "{\"tokenColors\": [\"comment\"]}",
             "{\"tokenColors\": [{\"settings\": {\"foreground\": 1}}]}",
             "{\"tokenColors\": [{\"settings\": \"#fff\"}]}", "{\"colors\": {\"a\": \"#fff\"}} x" }) {
        const auto result = VSCodeThemeParser::parse(QByteArray(json));
        // Stops here on an unexpected success, because error() may be read only from a failed
        // result.
        ASSERT_FALSE(result.has_value()) << json;
        EXPECT_EQ(result.error().kind, Kind::invalidJSON) << json;
        EXPECT_FALSE(result.error().message.isEmpty()) << json;
    }
}

TEST(VSCodeThemeParser, ValuesOfOtherKindsUnderColorsAndRulesWithoutSettingsArePassedOver)
{
    // A colour value that is no string is skipped rather than failing the parse, so its palette
    // field falls back as if the key were absent.
    const auto theme = parsed(R"({
        "colors": {"editor.background": ["#000000"], "editorGutter.background": null,
                   "editor.foreground": "#112233", "editorCursor.foreground": 7},
        "tokenColors": [{"scope": "comment"}, {"scope": "comment", "settings": {"foreground": "#445566"}},
                        {"name": null, "scope": "string", "settings": {"foreground": null}}]
    })");
    // 0.12 × 255 is 30.6, rounded to 31, which is 1F.
    EXPECT_EQ(hexOf(theme.palette.editorBackground), QStringLiteral("#1F1F1FFF")); // dark fallback grey 0.12
    EXPECT_EQ(hexOf(theme.palette.gutterBackground), hexOf(theme.palette.editorBackground));
    EXPECT_EQ(hexOf(theme.palette.insertionPointColor), QStringLiteral("#112233FF"));
    // The first comment rule has no settings and must not block the second one.
    EXPECT_EQ(hexOf(theme.palette.commentColor), QStringLiteral("#445566FF"));
    EXPECT_EQ(hexOf(theme.palette.stringColor), QStringLiteral("#112233FF"));
}

TEST(VSCodeThemeParser, ScopesSplitAndResolveByTheLongestSelector)
{
    EXPECT_EQ(VSCodeTokenColor::splitScopes(QStringLiteral(" comment , string,,")),
        (QStringList { QStringLiteral("comment"), QStringLiteral("string") }));

    const auto document = VSCodeThemeDocument::decode(R"({"tokenColors": [
        {"scope": "keyword", "settings": {"foreground": "#111111"}},
        {"scope": ["comment, punctuation.definition.comment", "string"], "settings": {"foreground": "#222222"}},
        {"scope": "keyword.control", "settings": {"foreground": "#333333"}},
        {"scope": "keyword.control", "settings": {"foreground": "#444444"}},
        {"scope": "source.js meta.tag   entity.name", "settings": {"foreground": "#555555"}},
        {"scope": 42, "settings": {"foreground": "#666666"}},
        {"scope": ["storage", 1], "settings": {"foreground": "#777777"}},
        {"scope": "key", "settings": {"foreground": "not a colour"}}
    ]})");
    ASSERT_TRUE(document.has_value());
    // List entries are split at commas too: the first gives two scopes and "string" the third.
    EXPECT_EQ((*document->tokenColors)[1].scopes.size(), 3);
    const VSCodeScopeResolver resolver(*document->tokenColors);
    // The list that mixes in a number counts as no scope at all, so its rule sets the default
    // foreground, ahead of the earlier rule with scope 42.
    EXPECT_EQ(hex(*resolver.defaultForeground()), QStringLiteral("#777777FF"));

    const auto colorOf = [&](QStringList candidates) {
        const auto color = resolver.color(candidates);
        return color ? hex(*color) : QStringLiteral("none");
    };
    // Both keyword.control rules are longer matches than keyword; between equal selectors the
    // first one wins.
    EXPECT_EQ(colorOf({ QStringLiteral("keyword.control.flow") }), QStringLiteral("#333333FF"));
    EXPECT_EQ(colorOf({ QStringLiteral("keyword.operator") }), QStringLiteral("#111111FF"));
    // A selector matches a whole scope or a prefix that ends at a dot, so "keyword" does not cover
    // "keywords".
    EXPECT_EQ(colorOf({ QStringLiteral("keywords") }), QStringLiteral("none"));
    // Of a selector with several parts, the last one, entity.name, is matched; its leading
    // "source.js" gives no colour below.
    EXPECT_EQ(colorOf({ QStringLiteral("entity.name.function") }), QStringLiteral("#555555FF"));
    // Candidates are tried in order: "storage" finds nothing, so the second one decides.
    EXPECT_EQ(colorOf({ QStringLiteral("storage"), QStringLiteral("string.quoted") }), QStringLiteral("#222222FF"));
    EXPECT_EQ(colorOf({ QStringLiteral("source") }), QStringLiteral("none"));
}

TEST(VSCodeThemeParser, PaletteFieldsTakeTheirKeysScopesAndFallbacks)
{
    // Only a rule for keyword.control.flow: keyword stays at the text colour; "red" is no colour,
    // so the text colour is the rules' default foreground.
    const auto dark = parsed(R"({"name": "  ", "colors": {"editor.foreground": "red",
            "diffEditor.insertedTextBackground": "#00ff0040", "diffEditor.removedLineBackground": "#ff000040",
            "editorLineNumber.foreground": "#808080"},
        "tokenColors": [{"settings": {"foreground": "#abcdef"}},
                        {"scope": "keyword.control.flow", "settings": {"foreground": "#ff00ff"}}]})");
    // A name of nothing but spaces counts as missing.
    EXPECT_EQ(dark.displayName, QStringLiteral("VSCode Theme"));
    EXPECT_EQ(dark.paletteKind, EditorThemePaletteKind::dark);
    const auto& p = dark.palette;
    EXPECT_EQ(hexOf(p.textForeground), QStringLiteral("#ABCDEFFF"));
    EXPECT_EQ(p.keywordColor, p.textForeground);
    EXPECT_EQ(p.operatorColor, p.textForeground);
    EXPECT_EQ(p.commentColor, p.lineNumberColor);
    EXPECT_EQ(p.foldingIndicatorColor, p.lineNumberColor);
    // The fallback is nearly transparent white on a dark theme and black on a light one, with
    // alpha 0A, 10 of 255.
    EXPECT_EQ(hexOf(p.currentLineHighlight), QStringLiteral("#FFFFFF0A"));
    EXPECT_EQ(hexOf(p.selectionColor), QStringLiteral("#3366D973"));
    EXPECT_EQ(p.diagnosticErrorColor, EditorColor(SystemColor::red));
    EXPECT_EQ(p.diagnosticWarningColor, EditorColor(SystemColor::orange));
    EXPECT_EQ(hexOf(p.diffInsertedLineBackground), QStringLiteral("#00FF0040"));
    // The theme gives a text background for insertions and a line background for removals; the
    // missing partner of each takes the given colour with its alpha unchanged.
    EXPECT_EQ(hexOf(p.diffInsertedTextBackground), QStringLiteral("#00FF0040"));
    EXPECT_EQ(hexOf(p.diffRemovedTextBackground), QStringLiteral("#FF000040"));
    // Here the alpha is replaced by 0.2, which is 51 of 255, or 33, not the theme's 40.
    EXPECT_EQ(hexOf(p.diffDeletionBlockBackground), QStringLiteral("#FF000033"));

    const auto light = parsed(R"({"name": " Paper ", "type": "hc-light",
        "tokenColors": [{"scope": "variable", "settings": {"foreground": "#010203"}},
                        {"scope": "entity.name.function", "settings": {"foreground": "#040506"}}]})");
    EXPECT_EQ(light.displayName, QStringLiteral("Paper"));
    EXPECT_EQ(hexOf(light.palette.editorBackground), QStringLiteral("#FCFCFCFF"));
    EXPECT_EQ(hexOf(light.palette.textForeground), QStringLiteral("#1F1F1FFF"));
    EXPECT_EQ(hexOf(light.palette.currentLineHighlight), QStringLiteral("#0000000A"));
    EXPECT_EQ(hexOf(light.palette.selectionColor), QStringLiteral("#3366D94D"));
    EXPECT_EQ(hexOf(light.palette.parameterColor), QStringLiteral("#010203FF"));
    // "variable.other.property" is matched by the "variable" rule before any attribute scope is asked.
    EXPECT_EQ(hexOf(light.palette.attributeColor), QStringLiteral("#010203FF"));
    EXPECT_EQ(hexOf(light.palette.functionColor), QStringLiteral("#040506FF"));
    EXPECT_EQ(light.palette.diffRemovedLineBackground, EditorColor(SystemColor::red).withAlpha(0.16));
}

namespace {

// The same theme with a comment on every line, a block comment before every value, a trailing
// comma before every closing bracket, and CR LF line ends.
QString rewrittenWithCommentsAndTrailingCommas(const QJsonDocument& document)
{
    // The indented form starts closing brackets on lines of their own, so looking one line ahead
    // is enough to place the commas.
    const QStringList lines = QString::fromUtf8(document.toJson(QJsonDocument::Indented)).split(QLatin1Char('\n'));
    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const QString trimmed = line.trimmed();
        const QString next = i + 1 < lines.size() ? lines[i + 1].trimmed() : QString();
        const bool closes = next.startsWith(QLatin1Char('}')) || next.startsWith(QLatin1Char(']'));
        // A line that opens a container gets no comma, since "[," before "]" would be a stray
        // comma and not a trailing one.
        if (closes && !trimmed.isEmpty() && !trimmed.endsWith(QLatin1Char('{')) && !trimmed.endsWith(QLatin1Char('['))
            && !trimmed.endsWith(QLatin1Char(',')))
            line += QLatin1Char(',');
        // Both sizes include a comma added above, so the difference is still the leading indent.
        const qsizetype indent = line.size() - QStringView(line).trimmed().size();
        if (!trimmed.isEmpty())
            line.insert(indent, QStringLiteral("/* c, ] */ "));
        // The brackets and commas inside the comments would upset a cleaner that looked for them
        // without skipping comments.
        out.append(line + QStringLiteral(" // note, }"));
    }
    return out.join(QStringLiteral("\r\n"));
}

} // namespace

TEST(VSCodeThemeParser, EveryThemeOfTheCorpusImportsAndReadsAlikeWithCommentsAndTrailingCommas)
{
    const QDir folder(QStringLiteral(TM_THEMES_DIR));
    const QStringList files = folder.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "the tm-themes corpus is missing from " << TM_THEMES_DIR << ": run scripts/bootstrap";
    // Pins the size of the corpus, so that files going missing do not quietly shrink the test.
    EXPECT_EQ(files.size(), 65);
    for (const QString& name : files) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QByteArray bytes = file.readAll();
        const auto original = VSCodeThemeParser::parse(bytes);
        ASSERT_TRUE(original.has_value()) << qPrintable(name) << ": " << qPrintable(original.error().message);

        // QJsonDocument reads strict JSON only. A theme file with comments of its own would give a
        // null document here, and the check below would fail for that reason rather than for the
        // parser's.
        const auto rewritten
            = VSCodeThemeParser::parse(rewrittenWithCommentsAndTrailingCommas(QJsonDocument::fromJson(bytes)));
        ASSERT_TRUE(rewritten.has_value()) << qPrintable(name) << ": " << qPrintable(rewritten.error().message);
        EXPECT_EQ(*rewritten, *original) << qPrintable(name);
    }
}
