/*
 * Checks the value types behind an editor's gutter, overview ruler, indent guides and syntax
 * tokens, along with its configuration: which numbers get raised to a minimum, how ids are
 * derived, and what JSON is written and accepted. Most JSON checks go through expectRoundTrip,
 * which encodes, compares text and decodes again, or expectDecodingFails, which pins the error
 * kind, the coding path and part of the message. Building a configuration and decoding one are
 * separate routes, and only the first applies the minimums. The golden JSON test reads a file from
 * the directory named by EDITOR_DOMAIN_TEST_DATA.
 */
#include "JsonTestSupport.h"

#include "EditorDomain/EditorConfiguration.h"
#include "EditorDomain/EditorGutterGlyph.h"
#include "EditorDomain/EditorOverviewRulerMarker.h"
#include "EditorDomain/EditorSyntaxToken.h"
#include "EditorDomain/GutterItem.h"

#include <QFile>

#include <algorithm>
#include <cmath>

using namespace EditorDomain;
using namespace EditorDomainTest;
using Kind = DecodingError::Kind;
using Layer = EditorDecorationLayer;

namespace {

// Fixes the arguments these tests do not vary. The golden JSON test compares a configuration built
// here with a data file, so changing a fixed value here breaks that comparison as well.
EditorConfiguration configuration(qint64 tabSize, double lineHeight, qint64 wrapColumn, EditorLineNumberMode lines = EditorLineNumberMode::absolute,
    bool glyphMargin = false)
{
    return EditorConfiguration(tabSize, true, lineHeight, EditorWordWrap::wordWrapColumn, wrapColumn, lines, EditorCursorStyle::block,
        EditorRenderLineHighlight::gutter, false, glyphMargin, true);
}

} // namespace

TEST(EditorGutter, GlyphsItemsAndColours)
{
    // Without an id of its own a glyph gets one made of its lane, a hyphen and its line.
    EXPECT_EQ(EditorGutterGlyph::make(std::nullopt, 12, EditorGutterLane::diagnostics, EditorGutterGlyphKind::diagnostic).id,
        QStringLiteral("diagnostics-12"));
    const auto low = EditorGutterGlyph::make(std::nullopt, -3, EditorGutterLane::breakpoints, EditorGutterGlyphKind::breakpoint);
    EXPECT_EQ(low.id, QStringLiteral("breakpoints--3"));
    EXPECT_EQ(low.line, 1);
    EXPECT_EQ(EditorGutterGlyph::make(QStringLiteral("mine"), 0, EditorGutterLane::folding, EditorGutterGlyphKind::folded).id, QStringLiteral("mine"));

    // Severity and message are unset here and must be left out of the JSON, not written as null.
    expectRoundTrip(EditorGutterGlyph::make(std::nullopt, 4, EditorGutterLane::folding, EditorGutterGlyphKind::folded),
        R"({"id":"folding-4","line":4,"lane":"folding","kind":"folded"})");
    expectRoundTrip(EditorGutterGlyph::make(std::nullopt, 4, EditorGutterLane::glyphMargin, EditorGutterGlyphKind::gitChange,
                        EditorDecorationSeverity::warning, QStringLiteral("m")),
        R"({"id":"glyphMargin-4","line":4,"lane":"glyphMargin","kind":"gitChange","severity":"warning","message":"m"})");
    // An unknown enum string is corrupt data and the message quotes it; an absent key is a
    // different kind of error, as the check on the missing line shows.
    expectDecodingFails<EditorGutterGlyph>({ R"({"id":"x","line":1,"lane":"gutter","kind":"folded"})", Kind::dataCorrupted, "lane", "gutter" });
    // "hint" exists as a diagnostic severity but not as a decoration severity, so it must be
    // refused here.
    expectDecodingFails<EditorGutterGlyph>({ R"({"id":"x","line":1,"lane":"folding","kind":"folded","severity":"hint"})", Kind::dataCorrupted,
        "severity", "hint" });
    expectDecodingFails<EditorGutterGlyph>({ R"({"id":"x","lane":"folding","kind":"folded"})", Kind::keyNotFound, "line", "\"line\"" });

    EXPECT_EQ(GutterItem(QStringLiteral("i"), 0, EditorGutterLane::glyphMargin, GutterItem::FoldIndicator { true }, 0, std::nullopt).line, 1);
    // The colour takes part in the comparison: an icon with no colour is not equal to the same
    // icon in the accent colour.
    EXPECT_NE(GutterItem::Kind(GutterItem::Icon { QStringLiteral("dot"), std::nullopt }),
        GutterItem::Kind(GutterItem::Icon { QStringLiteral("dot"), GutterItem::ColorName::accent }));

    // There is no one-to-one mapping from severity to colour: a hint shares the info colour.
    EXPECT_EQ(gutterColor(EditorDiagnostic::Severity::hint), GutterItem::ColorName::info);
    EXPECT_EQ(gutterColor(EditorDiagnostic::Severity::error), GutterItem::ColorName::error);
    // Pins both ends of the declared lane order. It is not the order gutterLanes() returns, where
    // folding comes last and breakpoints third.
    EXPECT_EQ(allCases<EditorGutterLane>().front(), EditorGutterLane::lineNumbers);
    EXPECT_EQ(allCases<EditorGutterLane>().back(), EditorGutterLane::breakpoints);
}

TEST(EditorConfiguration, ConstructorFloorsAndDerivedGutter)
{
    // Tab size and wrap column are raised to at least 1 and line height to at least 1.0; values
    // already above that, such as 8 or 1.4, pass through unchanged.
    EXPECT_EQ(configuration(0, 1.4, 0).tabSize, 1);
    EXPECT_EQ(configuration(-4, 1.4, 80).tabSize, 1);
    EXPECT_EQ(configuration(8, 1.4, 80).tabSize, 8);
    EXPECT_EQ(configuration(4, 1.4, 0).wordWrapColumn, 1);
    EXPECT_EQ(configuration(4, 0.5, 80).lineHeight, 1.0);
    EXPECT_EQ(configuration(4, 1.4, 80).lineHeight, 1.4);
    // Comparisons with NaN are false, so whether std::max drops it depends on the argument order:
    // std::max(1.0, nan) gives 1.0, but std::max(nan, 1.0) gives NaN. The floor has to give 1.0.
    EXPECT_EQ(configuration(4, std::nan(""), 80).lineHeight, 1.0);
    // The constructor would replace the NaN, so it is assigned to the field afterwards to reach
    // the comparison.
    auto nan = configuration(4, 1.4, 80);
    nan.lineHeight = std::nan("");
    EXPECT_NE(nan, nan); // a height that is not a number equals nothing

    // With numbers hidden and the glyph margin off no lane is left, not even the one for
    // breakpoints or folding.
    EXPECT_EQ(configuration(4, 1, 80, EditorLineNumberMode::hidden).gutterLanes(), std::vector<EditorGutterLane> {});
    EXPECT_EQ(configuration(4, 1, 80, EditorLineNumberMode::relative, true).gutterLanes(),
        (std::vector { EditorGutterLane::lineNumbers, EditorGutterLane::glyphMargin, EditorGutterLane::breakpoints, EditorGutterLane::diagnostics,
            EditorGutterLane::folding }));

    // In relative mode a line shows its distance from the current line, the second argument: 7 and
    // 13 are both 3 away from 10. The current line shows its own number, 10, instead of 0.
    const auto relative = configuration(4, 1, 80, EditorLineNumberMode::relative);
    EXPECT_EQ(relative.lineLabel(7, 10), QStringLiteral("3"));
    EXPECT_EQ(relative.lineLabel(13, 10), QStringLiteral("3"));
    EXPECT_EQ(relative.lineLabel(10, 10), QStringLiteral("10"));
    EXPECT_EQ(configuration(4, 1, 80).lineLabel(7, 10), QStringLiteral("7"));
    EXPECT_EQ(configuration(4, 1, 80, EditorLineNumberMode::hidden).lineLabel(7, 10), QString());
    EXPECT_EQ(EditorConfiguration::lineNumberDigits(1), 2);
    EXPECT_EQ(EditorConfiguration::lineNumberDigits(12'345), 5);
    EXPECT_EQ(EditorConfiguration::lineNumberDigits(100), 3);

    // Three steps must lead back to the start from each mode. A next() that returned its argument
    // would pass this loop too, so the check after it pins one real step.
    for (auto mode : allCases<EditorLineNumberMode>())
        EXPECT_EQ(next(next(next(mode))), mode);
    EXPECT_EQ(next(EditorLineNumberMode::relative), EditorLineNumberMode::hidden);
    EXPECT_EQ(title(EditorLineNumberMode::hidden), QStringLiteral("Off"));
    EXPECT_EQ(shortLabel(EditorLineNumberMode::hidden), QStringLiteral("Lines Off"));
    EXPECT_EQ(shortLabel(EditorLineNumberMode::absolute), QStringLiteral("Lines Abs"));
}

TEST(EditorConfiguration, GoldenJsonAndBrokenInputs)
{
    QFile file(QStringLiteral(EDITOR_DOMAIN_TEST_DATA "/configuration.json"));
    // Stops the test if the file cannot be opened, since the checks below all depend on its
    // content.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray golden = file.readAll();
    const auto value = configuration(2, 1.5, 100, EditorLineNumberMode::relative, true);
    // Both sides are parsed values written compactly, so whitespace and key order in the file do
    // not matter.
    EXPECT_EQ(compact(toJson(value)), compact(json(golden.constData())));
    EXPECT_EQ(decodeJson<EditorConfiguration>(golden), value);

    // Decoding keeps values below the constructor's floors.
    QJsonObject object = json(golden.constData()).toObject();
    // The constructor would raise these to 1 and 1.0. A decoded configuration keeps 0 and 0.25, so
    // code that receives one cannot rely on the floors.
    object[QLatin1String("tabSize")] = 0;
    object[QLatin1String("lineHeight")] = 0.25;
    const auto raw = decodeJson<EditorConfiguration>(QJsonValue(object));
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->tabSize, 0);
    EXPECT_EQ(raw->lineHeight, 0.25);

    // Removes one key at a time from a fresh copy, so each failure has a single cause. This proves
    // that no key in the golden file is optional or filled with a default.
    for (const QString& key : json(golden.constData()).toObject().keys()) {
        QJsonObject missing = json(golden.constData()).toObject();
        missing.remove(key);
        const auto result = decodeJson<EditorConfiguration>(QJsonValue(missing));
        ASSERT_FALSE(result) << key.toStdString();
        EXPECT_EQ(result.error().kind, Kind::keyNotFound);
    }
    object = json(golden.constData()).toObject();
    object[QLatin1String("wordWrap")] = QStringLiteral("On");
    EXPECT_EQ(decodeJson<EditorConfiguration>(QJsonValue(object)).error().codingPath, QStringList { QStringLiteral("wordWrap") });
    // Puts a valid value back and confirms that the object decodes, so the next failure can only
    // come from minimapEnabled.
    object[QLatin1String("wordWrap")] = QStringLiteral("wordWrapColumn");
    EXPECT_TRUE(decodeJson<EditorConfiguration>(QJsonValue(object)));
    // The number 1 is not taken as true.
    object[QLatin1String("minimapEnabled")] = 1;
    EXPECT_EQ(decodeJson<EditorConfiguration>(QJsonValue(object)).error().kind, Kind::typeMismatch);
}

TEST(EditorDecorations, LayersMarkersGuidesAndTokens)
{
    std::vector<Layer> layers { Layer::selection, Layer::currentLine, Layer::diagnostic, Layer::searchMatch, Layer::reference, Layer::bracketMatch,
        Layer::gitChange, Layer::inlineHint, Layer::codeLens, Layer::breakpoint };
    std::sort(layers.begin(), layers.end());
    EXPECT_EQ(layers.front(), Layer::breakpoint);
    EXPECT_EQ(layers.back(), Layer::selection);
    EXPECT_GT(Layer::selection, Layer::currentLine);
    // A layer is stored as its number, not its name. 55 has the right type but matches no layer,
    // so it is corrupt data; the string "70" already fails on its type.
    expectRoundTrip(Layer::searchMatch, "70");
    EXPECT_EQ(decodeJson<Layer>(json("50")), Layer::bracketMatch);
    expectDecodingFails<Layer>({ "55", Kind::dataCorrupted, "", "55" });
    expectDecodingFails<Layer>({ R"("70")", Kind::typeMismatch, "", "Int" });

    const auto marker = EditorOverviewRulerMarker::make(std::nullopt, 0, Layer::diagnostic, EditorDecorationSeverity::warning);
    EXPECT_EQ(marker.line, 1);
    EXPECT_EQ(marker.id, QStringLiteral("80-1-warning"));
    // A missing severity appears as "none" in the id, though the marker itself keeps no severity.
    EXPECT_EQ(EditorOverviewRulerMarker::make(std::nullopt, 3, Layer::searchMatch, std::nullopt).id, QStringLiteral("70-3-none"));
    EXPECT_EQ(EditorOverviewRulerMarker::make(QStringLiteral("x"), 3, Layer::searchMatch, std::nullopt).id, QStringLiteral("x"));
    expectRoundTrip(marker, R"({"id":"80-1-warning","line":1,"layer":80,"severity":"warning"})");

    // Line and level are both raised to 1, and the id is built from the raised values.
    const auto guide = EditorIndentGuide::make(-3, 0, false);
    EXPECT_EQ(guide.id, QStringLiteral("1-1-false"));
    EXPECT_EQ(EditorIndentGuide::make(7, 2, true).id, QStringLiteral("7-2-true"));
    expectRoundTrip(guide, R"({"id":"1-1-false","line":1,"level":1,"isActive":false})");

    const auto let = EditorSyntaxToken::make(EditorRange(3, 5, 3, 8), EditorSyntaxTokenKind::keyword, QStringLiteral("let"));
    EXPECT_EQ(let.id, QStringLiteral("3:5-3:8-keyword-let"));
    // The text goes into the id unescaped, even when it holds the separators "-" and ":", so an id
    // cannot be split back into its parts reliably.
    EXPECT_EQ(EditorSyntaxToken::make(EditorRange(1, 1, 1, 4), EditorSyntaxTokenKind::operator_, QStringLiteral("a-:b")).id,
        QStringLiteral("1:1-1:4-operator-a-:b"));
    // Range and kind are the same here; only the text keeps the two ids apart.
    EXPECT_NE(let.id, EditorSyntaxToken::make(EditorRange(3, 5, 3, 8), EditorSyntaxTokenKind::keyword, QStringLiteral("var")).id);
    expectRoundTrip(let, R"({"id":"3:5-3:8-keyword-let","range":{"start":{"line":3,"column":5},"end":{"line":3,"column":8}},"kind":"keyword","text":"let"})");
    // A new token kind makes this fail until the count is updated.
    EXPECT_EQ(allCases<EditorSyntaxTokenKind>().size(), 16u);

    // The id is given in lower case and written in upper case. The round trip still compares equal
    // because QUuid holds the value, not its spelling.
    const EditorDecoration plain { QUuid::fromString(QStringLiteral("12345678-1234-4234-8234-123456789abc")), EditorRange(1, 1, 1, 2), Layer::diagnostic,
        EditorDecorationRangeBehavior::closed, std::nullopt, std::nullopt, std::nullopt };
    expectRoundTrip(plain, R"({"id":"12345678-1234-4234-8234-123456789ABC","range":{"start":{"line":1,"column":1},"end":{"line":1,"column":2}},
        "layer":80,"behavior":"closed"})");
    // Sets the three optional fields on a copy, so that their keys now have to appear in the JSON.
    auto full = plain;
    full.severity = EditorDecorationSeverity::error;
    full.message = QStringLiteral("m");
    full.payload = QStringLiteral("q");
    full.behavior = EditorDecorationRangeBehavior::expandWhenTypingAfter;
    expectRoundTrip(full, R"({"id":"12345678-1234-4234-8234-123456789ABC","range":{"start":{"line":1,"column":1},"end":{"line":1,"column":2}},
        "layer":80,"behavior":"expandWhenTypingAfter","severity":"error","message":"m","payload":"q"})");
    // Raw values are matched with their exact case.
    EXPECT_EQ(fromRawValue<EditorDecorationRangeBehavior>(u"ExpandWhenTypingAfter"), std::nullopt);

    const char* range = R"("range":{"start":{"line":1,"column":1},"end":{"line":1,"column":2}})";
    // Puts a valid range in front of the given fields, so a broken input fails only for what it
    // spells out. The fields must not be empty, since a comma always precedes them.
    auto decoration = [&](const char* fields) { return QStringLiteral("{%1,%2}").arg(QString::fromUtf8(range), QString::fromUtf8(fields)).toUtf8(); };
    const QByteArray broken[] = {
        decoration(R"("layer":80,"behavior":"closed")"),
        decoration(R"("id":"12345678-1234-4234-8234-123456789abc","layer":85,"behavior":"closed")"),
        decoration(R"("id":"12345678-1234-4234-8234-123456789abc","layer":80,"behavior":"ExpandWhenTypingAfter")"),
        decoration(R"("id":"12345678123442348234123456789abc","layer":80,"behavior":"closed")"),
        decoration(R"("id":"12345678-1234-4234-8234-123456789abc","layer":80,"behavior":"open","severity":"hint")"),
        decoration(R"("id":"12345678-1234-4234-8234-123456789abc","layer":80,"behavior":"open","message":7)"),
    };
    // Entry i belongs to broken[i]. The loop takes its length from broken alone, so a new input
    // needs its expected entry at the same position.
    const std::pair<Kind, const char*> expected[] = {
        { Kind::keyNotFound, "id" },
        { Kind::dataCorrupted, "layer" },
        { Kind::dataCorrupted, "behavior" },
        { Kind::dataCorrupted, "id" },
        { Kind::dataCorrupted, "severity" },
        { Kind::typeMismatch, "message" },
    };
    for (size_t i = 0; i < std::size(broken); ++i) {
        const auto result = decodeJson<EditorDecoration>(broken[i]);
        ASSERT_FALSE(result) << broken[i].toStdString();
        EXPECT_EQ(result.error().kind, expected[i].first) << broken[i].toStdString();
        EXPECT_EQ(result.error().codingPath.join(u'.').toStdString(), expected[i].second);
    }
    // Numbers and booleans written as strings are not converted.
    expectDecodingFails<EditorOverviewRulerMarker>({ R"({"id":"m","line":1,"layer":"80"})", Kind::typeMismatch, "layer", "Int" });
    expectDecodingFails<EditorIndentGuide>({ R"({"id":"g","line":1,"level":1,"isActive":"true"})", Kind::typeMismatch, "isActive", "Bool" });
    expectDecodingFails<EditorSyntaxToken>({ R"({"id":"t","range":{"start":{"line":1,"column":1},"end":{"line":1,"column":2}},"kind":"Keyword","text":"x"})",
        Kind::dataCorrupted, "kind", "Keyword" });

    EXPECT_EQ(allCases<MarkdownViewStyle>(), (std::array { MarkdownViewStyle::source, MarkdownViewStyle::preview, MarkdownViewStyle::split }));
    EXPECT_EQ(title(MarkdownViewStyle::preview), QStringLiteral("Preview"));
    EXPECT_EQ(symbolName(MarkdownViewStyle::split), QStringLiteral("rectangle.split.2x1"));
}
