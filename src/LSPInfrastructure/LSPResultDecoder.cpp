/*
 * Turns JSON values from a server into domain types, building the larger decoders from the smaller
 * ones: positions make a range, and a range goes into a text edit, a diagnostic or a location.
 * Small helpers fetch a member of the wanted kind or nothing. A decoder of a single value returns
 * nothing when a required member is unusable, and the list decoders leave such an element out.
 * They take their elements through arrayOfObjects(), so one element that is not an object discards
 * its whole array.
 */
#include "LSPInfrastructure/LSPResultDecoder.h"

#include <algorithm>

namespace LSPInfrastructure::LSPResultDecoder {

using namespace LSPDomain;

namespace {
// Null stands for a missing object, a missing member and a member that is not a string alike, so
// callers need only one test.
const QString* stringMember(const LSPJSONValue* object, QStringView name)
{
    const LSPJSONValue* value = object ? object->member(name) : nullptr;
    return value ? value->asString() : nullptr;
}

std::optional<QString> optionalString(const LSPJSONValue* object, QStringView name)
{
    if (const QString* text = stringMember(object, name))
        return *text;
    return std::nullopt;
}

std::optional<qint64> wholeMember(const LSPJSONValue* object, QStringView name)
{
    const LSPJSONValue* value = object ? object->member(name) : nullptr;
    return value ? value->wholeNumber() : std::nullopt;
}

// Only arrays holding nothing but objects count.
const LSPJSONArray* arrayOfObjects(const LSPJSONValue* value)
{
    const LSPJSONArray* array = value ? value->asArray() : nullptr;
    if (!array)
        return nullptr;
    // An empty array passes, so a non-null result can still hold no elements.
    for (const auto& element : *array)
        if (!element.isObject())
            return nullptr;
    return array;
}
} // namespace

std::optional<QUrl> parseURI(const QString& text)
{
    QUrl url(text, QUrl::StrictMode);
    // A relative reference such as "src/a.cpp" is a valid QUrl too, hence the separate test for a
    // scheme.
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<LSPPosition> decodePosition(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const auto line = wholeMember(value, u"line");
    const auto character = wholeMember(value, u"character");
    if (!line || !character)
        return std::nullopt;
    // Positions are unsigned 31-bit integers; anything outside is a server's fault, clamped here so
    // that no arithmetic on a position can overflow.
    constexpr qint64 largest = 2147483647;
    // A line of -1 becomes 0 and one of 4294967295 becomes 2147483647, so a position out of range
    // still decodes; only a missing or non-integer member rejects it.
    return LSPPosition { std::clamp<qint64>(*line, 0, largest), std::clamp<qint64>(*character, 0, largest) };
}

std::optional<LSPRange> decodeRange(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const auto start = decodePosition(value->member(u"start"));
    const auto end = decodePosition(value->member(u"end"));
    if (!start || !end)
        return std::nullopt;
    return LSPRange { *start, *end };
}

std::optional<LSPTextEdit> decodeTextEdit(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const auto range = decodeRange(value->member(u"range"));
    if (!range)
        return std::nullopt;
    // A missing newText counts as empty text, which makes the edit a deletion of its range.
    return LSPTextEdit { *range, optionalString(value, u"newText").value_or(QString()) };
}

QList<LSPTextEdit> decodeTextEdits(const LSPJSONValue* value)
{
    QList<LSPTextEdit> edits;
    if (const LSPJSONArray* array = arrayOfObjects(value))
        for (const auto& element : *array)
            if (auto edit = decodeTextEdit(&element))
                edits.append(*edit);
    return edits;
}

// Documentation comes either as a plain string or as an object with the text in `value`. Only the
// text is kept, so a caller does not learn whether it was marked as Markdown.
std::optional<QString> decodeDocumentation(const LSPJSONValue* value)
{
    if (!value)
        return std::nullopt;
    if (const QString* text = value->asString())
        return *text;
    if (value->isObject())
        return optionalString(value, u"value");
    return std::nullopt;
}

std::optional<LSPCompletionItem> decodeCompletionItem(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const QString* label = stringMember(value, u"label");
    if (!label)
        return std::nullopt;
    // The protocol leaves the meaning of `data` to the server, which expects it back unchanged
    // when the item is resolved, so it is kept whole as JSON.
    std::optional<LSPJSONValue> data;
    if (const LSPJSONValue* member = value->member(u"data"))
        data = *member;
    // Only the label is required. A textEdit without a usable `range`, for instance, decodes to
    // nothing and the item is kept without it.
    return LSPCompletionItem(*label, optionalString(value, u"detail"), decodeDocumentation(value->member(u"documentation")),
        optionalString(value, u"insertText"), optionalString(value, u"filterText"), wholeMember(value, u"kind"),
        optionalString(value, u"sortText"), decodeTextEdit(value->member(u"textEdit")),
        decodeTextEdits(value->member(u"additionalTextEdits")), wholeMember(value, u"insertTextFormat"), std::move(data));
}

QList<LSPCompletionItem> decodeCompletionItems(const LSPJSONValue* value)
{
    const LSPJSONArray* items = arrayOfObjects(value);
    // A completion answer is either a bare array or an object that holds the array in `items`. Any
    // other value leaves items null and gives an empty list.
    if (!items && value && value->isObject())
        items = arrayOfObjects(value->member(u"items"));
    QList<LSPCompletionItem> result;
    if (!items)
        return result;
    result.reserve(qsizetype(items->size()));
    for (const auto& element : *items)
        if (auto item = decodeCompletionItem(&element))
            result.append(std::move(*item));
    return result;
}

std::optional<LSPDiagnostic> decodeDiagnostic(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const auto range = decodeRange(value->member(u"range"));
    const QString* message = stringMember(value, u"message");
    if (!range || !message)
        return std::nullopt;
    // The severity is optional and passed on as the server's number, without a check of its range.
    return LSPDiagnostic { *range, wholeMember(value, u"severity"), *message };
}

std::optional<LSPDiagnosticsNotification> decodeDiagnosticsNotification(const LSPJSONValue& message)
{
    const QString* method = stringMember(&message, u"method");
    // Any other message gives nothing, so a caller can offer every message here without sorting
    // them first.
    if (!method || *method != u"textDocument/publishDiagnostics")
        return std::nullopt;
    const LSPJSONValue* params = message.member(u"params");
    if (!params || !params->isObject())
        return std::nullopt;
    const QString* uriText = stringMember(params, u"uri");
    if (!uriText)
        return std::nullopt;
    const auto uri = parseURI(*uriText);
    if (!uri)
        return std::nullopt;
    const LSPJSONArray* list = arrayOfObjects(params->member(u"diagnostics"));
    // A missing or unusable list rejects the notification, but an empty one must get through: that
    // is how a server clears the diagnostics of a document.
    if (!list)
        return std::nullopt;
    LSPDiagnosticsNotification notification { *uri, {} };
    for (const auto& element : *list)
        if (auto diagnostic = decodeDiagnostic(&element))
            notification.diagnostics.append(*diagnostic);
    return notification;
}

// Accepts the protocol's several shapes of hover contents: a string, an object with `value`, or an
// array mixing both, which is handled by calling itself for each element.
std::optional<QString> decodeHoverContents(const LSPJSONValue* value)
{
    if (!value)
        return std::nullopt;
    if (const QString* text = value->asString())
        return *text;
    if (value->isObject()) {
        const QString* language = stringMember(value, u"language");
        const QString* text = stringMember(value, u"value");
        // With a language the text is wrapped in a Markdown code fence, so language "cpp" and
        // value "int x" give a fenced cpp block around int x. Without one the text is returned as
        // it is.
        if (language && text)
            return QStringLiteral("```") + *language + u'\n' + *text + QStringLiteral("\n```");
        if (text)
            return *text;
        return std::nullopt;
    }
    if (const LSPJSONArray* array = value->asArray()) {
        QStringList parts;
        // arrayOfObjects() would not do here, because plain strings are valid elements. Elements
        // without text are left out, and the rest are joined with a blank line between them.
        for (const auto& element : *array)
            if (auto part = decodeHoverContents(&element))
                parts.append(*part);
        if (parts.isEmpty())
            return std::nullopt;
        return parts.join(QStringLiteral("\n\n"));
    }
    return std::nullopt;
}

std::optional<LSPHover> decodeHover(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const auto contents = decodeHoverContents(value->member(u"contents"));
    // Contents of nothing but whitespace count as no hover at all. The range is optional and does
    // not decide this.
    if (!contents || contents->trimmed().isEmpty())
        return std::nullopt;
    return LSPHover { *contents, decodeRange(value->member(u"range")) };
}

std::optional<LSPDefinitionLocation> decodeLocation(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const QString* uriText = stringMember(value, u"uri");
    // A location link names its document `targetUri` where a plain location has `uri`; both end up
    // as the same type.
    if (!uriText)
        uriText = stringMember(value, u"targetUri");
    if (!uriText)
        return std::nullopt;
    const LSPJSONValue* rangeValue = nullptr;
    // The first key present wins, even when its value then fails to decode. For a link,
    // targetSelectionRange comes before targetRange because it covers just the target's name,
    // while targetRange spans the whole definition.
    for (QStringView key : { u"range", u"targetSelectionRange", u"targetRange" }) {
        if ((rangeValue = value->member(key)))
            break;
    }
    const auto uri = parseURI(*uriText);
    const auto range = decodeRange(rangeValue);
    if (!uri || !range)
        return std::nullopt;
    return LSPDefinitionLocation { *uri, *range };
}

QList<LSPDefinitionLocation> decodeLocations(const LSPJSONValue* value)
{
    // A single object is a valid answer as well as an array. If it does not decode,
    // arrayOfObjects() finds no array in it and the list stays empty.
    if (value && value->isObject()) {
        if (auto location = decodeLocation(value))
            return { *location };
    }
    QList<LSPDefinitionLocation> locations;
    if (const LSPJSONArray* array = arrayOfObjects(value))
        for (const auto& element : *array)
            if (auto location = decodeLocation(&element))
                locations.append(*location);
    return locations;
}

std::optional<LSPDefinitionLocation> decodeSymbolLocation(const LSPJSONValue* value)
{
    if (!value)
        return std::nullopt;
    const LSPJSONValue* location = value->member(u"location");
    // A nested location object settles the matter: if its uri or range is unusable the symbol has
    // no location, and the members of the symbol itself are not tried.
    if (location && location->isObject()) {
        const QString* uriText = stringMember(location, u"uri");
        if (!uriText)
            return std::nullopt;
        const auto uri = parseURI(*uriText);
        const auto range = decodeRange(location->member(u"range"));
        if (!uri || !range)
            return std::nullopt;
        return LSPDefinitionLocation { *uri, *range };
    }
    return decodeLocation(value);
}

std::optional<LSPWorkspaceSymbol> decodeWorkspaceSymbol(const LSPJSONValue* value)
{
    if (!value || !value->isObject())
        return std::nullopt;
    const QString* name = stringMember(value, u"name");
    const auto rawKind = wholeMember(value, u"kind");
    if (!name || !rawKind)
        return std::nullopt;
    // A kind that symbolKindFromRaw() does not know drops the symbol, just as a missing name does.
    const auto kind = symbolKindFromRaw(*rawKind);
    if (!kind)
        return std::nullopt;
    const auto location = decodeSymbolLocation(value);
    if (!location)
        return std::nullopt;
    return LSPWorkspaceSymbol { *name, *kind, *location, optionalString(value, u"containerName") };
}

QList<LSPWorkspaceSymbol> decodeWorkspaceSymbols(const LSPJSONValue* value)
{
    QList<LSPWorkspaceSymbol> symbols;
    if (const LSPJSONArray* array = arrayOfObjects(value))
        for (const auto& element : *array)
            if (auto symbol = decodeWorkspaceSymbol(&element))
                symbols.append(*symbol);
    return symbols;
}

std::optional<LSPWorkspaceSymbol> decodeDocumentSymbol(
    const LSPJSONValue* value, const std::optional<QString>& containerName, const QUrl& document)
{
    if (!value || !value->isObject())
        return std::nullopt;
    // The flat form carries its own location.
    if (const LSPJSONValue* location = value->member(u"location"); location && location->isObject()) {
        auto symbol = decodeWorkspaceSymbol(value);
        // A container the symbol names itself is kept; the one passed in only fills the gap.
        if (symbol && containerName && !symbol->containerName)
            symbol->containerName = containerName;
        return symbol;
    }
    const QString* name = stringMember(value, u"name");
    const auto rawKind = wholeMember(value, u"kind");
    if (!name || !rawKind)
        return std::nullopt;
    const auto kind = symbolKindFromRaw(*rawKind);
    if (!kind)
        return std::nullopt;
    // selectionRange covers the symbol's name and range its whole extent, so the narrower one is
    // preferred. The fallback applies when selectionRange is absent, not when it is malformed.
    const LSPJSONValue* rangeValue = value->member(u"selectionRange");
    if (!rangeValue)
        rangeValue = value->member(u"range");
    const auto range = decodeRange(rangeValue);
    if (!range)
        return std::nullopt;
    return LSPWorkspaceSymbol { *name, *kind, LSPDefinitionLocation { document, *range }, containerName };
}

QList<LSPWorkspaceSymbol> decodeDocumentSymbols(const LSPJSONValue* value, const QUrl& document)
{
    QList<LSPWorkspaceSymbol> symbols;
    const LSPJSONArray* array = arrayOfObjects(value);
    if (!array)
        return symbols;
    for (const auto& element : *array) {
        if (auto symbol = decodeDocumentSymbol(&element, std::nullopt, document))
            symbols.append(*symbol);
        // Children follow their parent in one flat list, with its name as container: a class A
        // with methods b and c gives A, b, c. This stands outside the test above, so the children
        // of a symbol that was itself dropped are still listed.
        if (const LSPJSONArray* children = arrayOfObjects(element.member(u"children"))) {
            const auto container = optionalString(&element, u"name");
            for (const auto& child : *children)
                if (auto symbol = decodeDocumentSymbol(&child, container, document))
                    symbols.append(*symbol);
        }
    }
    return symbols;
}

} // namespace LSPInfrastructure::LSPResultDecoder
