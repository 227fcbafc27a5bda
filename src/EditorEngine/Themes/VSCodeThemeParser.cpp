/*
 * Takes theme text through a chain of steps: decode UTF-8, strip comments and trailing commas,
 * encode again, decode the JSON, then fill each palette colour from theme keys or token scopes.
 * The first three can stop with an error value; once the document is accepted, building the
 * palette does not fail, because each required colour ends in a fallback. Nothing is kept between
 * calls.
 */
#include "EditorEngine/Themes/VSCodeThemeParser.h"

#include "EditorEngine/Themes/PaletteEditorTheme.h"
#include "EditorEngine/Themes/VSCodeScopeResolver.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <initializer_list>

namespace EditorEngine {

// Each call makes a separate theme object from the stored palette, so two results are not the same
// pointer.
EditorThemeRef ParsedVSCodeTheme::theme() const
{
    return std::make_shared<PaletteEditorTheme>(palette);
}

VSCodeThemeParser::Result VSCodeThemeParser::parse(const QByteArray& data)
{
    if (data.isEmpty())
        return std::unexpected(VSCodeThemeParseError::emptyInput());
    // Stateless makes a sequence cut off at the end of the data an error, instead of holding it
    // back for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode returns a lazy object, and the conversion to QString does the work. With auto here,
    // hasError would be asked before any byte was read.
    const QString text = decoder.decode(data);
    if (decoder.hasError())
        return std::unexpected(VSCodeThemeParseError::invalidJSON(QStringLiteral("The content is not valid UTF-8.")));
    return parse(text);
}

VSCodeThemeParser::Result VSCodeThemeParser::parse(const QString& text)
{
    // Text of whitespace alone counts as empty. Text of comments alone passes this test and fails
    // later as invalid JSON.
    if (text.trimmed().isEmpty())
        return std::unexpected(VSCodeThemeParseError::emptyInput());
    const QString cleaned = stripJSONComments(text);
    // Text that came from outside a decoder may hold unpaired surrogates, which have no UTF-8 form.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    // As with the decoder, storing into a QByteArray runs the conversion, so hasError has to come
    // after it.
    const QByteArray bytes = encoder.encode(cleaned);
    if (encoder.hasError())
        return std::unexpected(
            VSCodeThemeParseError::invalidJSON(QStringLiteral("The text cannot be encoded as UTF-8.")));
    return buildTheme(bytes);
}

QString VSCodeThemeParser::stripJSONComments(const QString& text)
{
    const auto isWhitespace = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    QString output;
    output.reserve(text.size());
    // Whitespace seen since the pending comma. It is empty whenever commaPending is false, so
    // appending it without a test is harmless.
    QString held;
    bool inString = false;
    bool escaped = false;
    bool inLineComment = false;
    bool inBlockComment = false;
    bool commaPending = false;
    const auto flushComma = [&] {
        if (commaPending) {
            output += QLatin1Char(',');
            output += held;
            held.clear();
            commaPending = false;
        }
    };

    const qsizetype count = text.size();
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < count ? text.at(i + 1) : QChar();
        if (inLineComment) {
            // The line end outlives its comment, but a CR before it is dropped with the comment.
            // While a comma is pending it goes to held, so that it still follows the comma if that
            // is written.
            if (c == QLatin1Char('\n')) {
                inLineComment = false;
                (commaPending ? held : output) += c;
            }
            continue;
        }
        // Block comments vanish whole, line ends included, and one that is not closed swallows the
        // rest of the text.
        if (inBlockComment) {
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                inBlockComment = false;
                ++i;
            }
            continue;
        }
        if (inString) {
            output += c;
            // An escape covers just one character: in "a\\" the second backslash is used up, so
            // the quote after it closes the string, whereas in "a\"//b" the string goes on and the
            // slashes are kept.
            if (escaped)
                escaped = false;
            else if (c == QLatin1Char('\\'))
                escaped = true;
            else if (c == QLatin1Char('"'))
                inString = false;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            inLineComment = true;
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            inBlockComment = true;
            ++i;
        } else if (isWhitespace(c)) {
            (commaPending ? held : output) += c;
        } else if (c == QLatin1Char(',')) {
            // Of two commas in a row the first is written here, so "[1,,2]" keeps both and the
            // JSON decoder rejects it.
            flushComma();
            commaPending = true;
        } else if (c == QLatin1Char('}') || c == QLatin1Char(']')) {
            // The pending comma is dropped by clearing the flag without writing it; its whitespace
            // is kept.
            output += held;
            held.clear();
            commaPending = false;
            output += c;
        } else {
            flushComma();
            output += c;
            if (c == QLatin1Char('"'))
                inString = true;
        }
    }
    // Whitespace after a last comma is written, the comma itself is not.
    output += held;
    return output;
}

EditorThemePaletteKind VSCodeThemeParser::paletteKind(const std::optional<QString>& type)
{
    if (!type)
        return EditorThemePaletteKind::dark;
    const QString lowered = type->toLower();
    if (lowered == QLatin1String("light") || lowered == QLatin1String("hclight") || lowered == QLatin1String("hc-light"))
        return EditorThemePaletteKind::light;
    return EditorThemePaletteKind::dark;
}

std::optional<QColor> VSCodeThemeParser::color(const QString& hex)
{
    QString digits = hex.trimmed();
    if (digits.isEmpty())
        return std::nullopt;
    if (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // The short forms repeat each digit: "1a2f" becomes "11aa22ff", so the code below handles just
    // six or eight characters.
    if (digits.size() == 3 || digits.size() == 4) {
        QString doubled;
        for (QChar c : digits)
            doubled += QString(2, c);
        digits = doubled;
    } else if (digits.size() != 6 && digits.size() != 8) {
        return std::nullopt;
    }
    // Taken before a sign is removed, so the sign counts as one of the six or eight characters:
    // "+12345" is read as 0x012345, giving 1, 35, 69. In a short form the sign is doubled as well,
    // and the second one fails as a digit.
    const qsizetype length = digits.size();
    // The number reading takes one sign: "+" always, "-" only before a value of zero.
    QStringView number(digits);
    bool negative = false;
    if (number.startsWith(QLatin1Char('+')) || number.startsWith(QLatin1Char('-'))) {
        negative = number.front() == QLatin1Char('-');
        number = number.mid(1);
    }
    if (number.isEmpty())
        return std::nullopt;
    // At most eight hex digits reach this value, so it stays within 32 bits.
    quint64 value = 0;
    for (QChar c : number) {
        // isDigit also accepts decimal digits of other scripts, for which subtracting '0' would
        // give nonsense; the bound of 128 keeps to ASCII.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
            : (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ? c.unicode() - 'a' + 10
            : (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ? c.unicode() - 'A' + 10
                                                                 : -1;
        if (digit < 0)
            return std::nullopt;
        value = value * 16 + quint64(digit);
    }
    if (negative && value != 0)
        return std::nullopt;
    if (length == 6)
        return QColor::fromRgb(int((value >> 16) & 0xff), int((value >> 8) & 0xff), int(value & 0xff));
    // Alpha is the last byte, as in CSS, while Qt's own "#AARRGGBB" names put it first:
    // "#ff000080" is red with alpha 128.
    return QColor::fromRgb(int((value >> 24) & 0xff), int((value >> 16) & 0xff), int((value >> 8) & 0xff),
        int(value & 0xff));
}

VSCodeThemeParser::Result VSCodeThemeParser::buildTheme(const QByteArray& json)
{
    auto document = VSCodeThemeDocument::decode(json);
    if (!document)
        return std::unexpected(VSCodeThemeParseError::invalidJSON(document.error()));
    // One of the two sections is enough. Only emptiness is tested, so a map whose strings do not
    // read as colours passes and the palette falls back.
    const bool noColors = !document->colors || document->colors->isEmpty();
    const bool noTokenColors = !document->tokenColors || document->tokenColors->empty();
    if (noColors && noTokenColors)
        return std::unexpected(VSCodeThemeParseError::missingColors());
    return buildTheme(*document);
}

// The order of the locals matters, since later colours fall back on earlier ones: text and
// lineNumber come first, variable before parameter, property before attribute.
ParsedVSCodeTheme VSCodeThemeParser::buildTheme(const VSCodeThemeDocument& document)
{
    const EditorThemePaletteKind kind = paletteKind(document.type);
    const bool light = kind == EditorThemePaletteKind::light;
    const QHash<QString, QString> colors = document.colors.value_or(QHash<QString, QString>());
    // The resolver copies what it needs into its own entries, so the temporary vector may end with
    // this statement.
    const VSCodeScopeResolver resolver(document.tokenColors.value_or(std::vector<VSCodeTokenColor>()));

    // Gives the first key that is both present and readable as a colour; an unreadable value moves
    // on to the next key instead of ending the search.
    const auto key = [&](std::initializer_list<const char*> keys) -> std::optional<EditorColor> {
        for (const char* name : keys) {
            const auto found = colors.constFind(QLatin1String(name));
            if (found == colors.constEnd())
                continue;
            if (auto value = color(*found))
                return EditorColor(*value);
        }
        return std::nullopt;
    };
    // Candidate order outranks selector length. With rules for "keyword" and "storage.type", the
    // candidate "keyword.control" already matches "keyword", so the storage colour is not reached.
    const auto scope = [&](std::initializer_list<const char*> scopes) -> std::optional<EditorColor> {
        QStringList candidates;
        for (const char* name : scopes)
            candidates.append(QLatin1String(name));
        if (auto value = resolver.color(candidates))
            return EditorColor(*value);
        return std::nullopt;
    };
    const auto grey = [light](double lightLevel, double darkLevel, double alpha = 1) {
        return EditorColor::white(light ? lightLevel : darkLevel, alpha);
    };

    // Tries the editor key, then the foreground of a rule without scopes, then grey. Most token
    // colours below end here when the theme has no rule for them.
    EditorColor text = key({ "editor.foreground" })
                           .or_else([&]() -> std::optional<EditorColor> {
                               if (resolver.defaultForeground())
                                   return EditorColor(*resolver.defaultForeground());
                               return std::nullopt;
                           })
                           .value_or(grey(0.12, 0.85));
    EditorColor background = key({ "editor.background" }).value_or(grey(0.99, 0.12));
    EditorColor lineNumber = key({ "editorLineNumber.foreground" }).value_or(grey(0.45, 0.55));
    // Comments fall back to the line-number colour, not to text; with no colours given, a light
    // theme has them at grey 0.45 against text at 0.12.
    EditorColor comment = scope({ "comment" }).value_or(lineNumber);
    EditorColor keyword = scope({ "keyword.control", "keyword", "storage.modifier", "storage.type", "storage" })
                              .value_or(text);
    EditorColor string = scope({ "string" }).value_or(text);
    EditorColor number = scope({ "constant.numeric" }).value_or(text);
    EditorColor function = scope({ "entity.name.function", "support.function", "meta.function-call" }).value_or(text);
    EditorColor type = scope({ "entity.name.type", "support.type", "entity.name.class", "support.class" })
                           .value_or(text);
    EditorColor variable = scope({ "variable", "variable.other" }).value_or(text);
    // A "variable" rule already matches "variable.parameter" by prefix. The fallback serves themes
    // with, say, just "variable.other", whose colour then covers parameters too.
    EditorColor parameter = scope({ "variable.parameter" }).value_or(variable);
    EditorColor operatorColor = scope({ "keyword.operator" }).value_or(keyword);
    EditorColor constant = scope({ "constant.language", "constant.character", "support.constant", "constant" })
                               .value_or(number);
    EditorColor punctuation = scope({ "punctuation" }).value_or(text);
    // The first candidate also matches a plain "variable" rule, so the function colour is used
    // only when none of these scopes finds a selector.
    EditorColor property = scope({ "variable.other.property", "support.variable.property", "meta.object-literal.key" })
                               .value_or(function);
    EditorColor attribute = scope({ "entity.other.attribute-name", "meta.decorator", "meta.attribute" })
                                .value_or(property);
    EditorColor gutter = key({ "editorGutter.background", "editor.background" }).value_or(background);
    // The fallback is a translucent layer: black at 4% for a light theme, white at 4% for a dark
    // one.
    EditorColor lineHighlight = key({ "editor.lineHighlightBackground", "editor.lineHighlightBorder" })
                                    .value_or(grey(0, 1, 0.04));
    EditorColor caret = key({ "editorCursor.foreground" }).value_or(text);
    EditorColor selection = key({ "editor.selectionBackground", "editor.inactiveSelectionBackground" })
                                .value_or(EditorColor::rgb(0.2, 0.4, 0.85, light ? 0.3 : 0.45));
    EditorColor error = key({ "editorError.foreground" }).value_or(SystemColor::red);
    EditorColor warning = key({ "editorWarning.foreground" }).value_or(SystemColor::orange);
    // Without a breakpoint key this equals the error colour, as both then read the same key and
    // end at system red.
    EditorColor breakpoint = key({ "debugIcon.breakpointForeground", "editorError.foreground" })
                                 .value_or(SystemColor::red);
    EditorColor folding = key({ "editorGutter.foldingControlForeground", "editorLineNumber.foreground" })
                              .value_or(lineNumber);

    // Designated initialisers must follow the declaration order of the members. The four diff
    // colours stay optional: line and text keys stand in for each other, and a theme with neither
    // passes none.
    const EditorThemePalette palette = EditorThemePalette::make(
        {
            .editorBackground = background,
            .gutterBackground = gutter,
            .currentLineHighlight = lineHighlight,
            .textForeground = text,
            .lineNumberColor = lineNumber,
            .commentColor = comment,
            .keywordColor = keyword,
            .stringColor = string,
            .numberColor = number,
            .functionColor = function,
            .typeColor = type,
            .insertionPointColor = caret,
            .selectionColor = selection,
            .breakpointColor = breakpoint,
            .diagnosticErrorColor = error,
            .diagnosticWarningColor = warning,
            .foldingIndicatorColor = folding,
        },
        {
            .propertyColor = property,
            .variableColor = variable,
            .parameterColor = parameter,
            .operatorColor = operatorColor,
            .constantColor = constant,
            .punctuationColor = punctuation,
            .attributeColor = attribute,
            .diffInsertedLineBackground
            = key({ "diffEditor.insertedLineBackground", "diffEditor.insertedTextBackground" }),
            .diffRemovedLineBackground = key({ "diffEditor.removedLineBackground", "diffEditor.removedTextBackground" }),
            .diffInsertedTextBackground
            = key({ "diffEditor.insertedTextBackground", "diffEditor.insertedLineBackground" }),
            .diffRemovedTextBackground = key({ "diffEditor.removedTextBackground", "diffEditor.removedLineBackground" }),
        });

    // A name of spaces alone is trimmed to nothing and gets the default as well.
    QString name = document.name.value_or(QString()).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("VSCode Theme");
    return { name, kind, palette };
}

} // namespace EditorEngine
