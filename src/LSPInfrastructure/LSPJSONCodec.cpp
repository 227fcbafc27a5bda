/*
 * Converts JSON text to LSPJSONValue and back, with a different library for each direction. For
 * reading, simdjson builds a document and convert() walks it recursively, copying it into values
 * of the domain type. For writing, toNlohmann() builds a second tree that nlohmann-json dumps as
 * text, and renderJSON() is that same text as a QString.
 */
#include "LSPInfrastructure/LSPJSONCodec.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <cmath>
#include <string>
#include <unordered_map>

namespace LSPInfrastructure {

using LSPDomain::LSPJSONArray;
using LSPDomain::LSPJSONObject;
using LSPDomain::LSPJSONValue;

namespace {

// Bounds the recursion of convert(). The root has depth 0, so a value 512 levels down is still
// accepted and one at 513 makes the whole parse fail.
constexpr int maximumDepth = 512;

// Member names repeat across a message (every item has its "label", "kind"...): each distinct
// name is made once per thread and shared.
QString key(std::string_view name)
{
    thread_local std::unordered_map<std::string, QString> names;
    // Long names bypass the table, which keeps each stored name at 64 bytes or less.
    if (name.size() > 64)
        return QString::fromUtf8(name.data(), qsizetype(name.size()));
    // Names come from the input, so the table is emptied once it has grown past 4096 entries.
    // QStrings handed out earlier hold their own reference to the text and stay valid.
    if (names.size() > 4096)
        names.clear();
    auto it = names.find(std::string(name));
    if (it == names.end())
        it = names.emplace(std::string(name), QString::fromUtf8(name.data(), qsizetype(name.size()))).first;
    return it->second;
}

// A failure in any child is passed up to the root, so a document is converted whole or not at all.
std::optional<LSPJSONValue> convert(simdjson::dom::element element, int depth)
{
    if (depth > maximumDepth)
        return std::nullopt;
    switch (element.type()) {
    case simdjson::dom::element_type::OBJECT: {
        simdjson::dom::object source;
        if (element.get(source) != simdjson::SUCCESS)
            return std::nullopt;
        std::vector<LSPJSONObject::Member> members;
        members.reserve(source.size());
        for (simdjson::dom::key_value_pair field : source) {
            auto value = convert(field.value, depth + 1);
            if (!value)
                return std::nullopt;
            members.emplace_back(key(field.key), std::move(*value));
        }
        return LSPJSONValue::object(LSPJSONObject::fromMembers(std::move(members)));
    }
    case simdjson::dom::element_type::ARRAY: {
        simdjson::dom::array source;
        if (element.get(source) != simdjson::SUCCESS)
            return std::nullopt;
        LSPJSONArray array;
        array.reserve(source.size());
        for (simdjson::dom::element child : source) {
            auto value = convert(child, depth + 1);
            if (!value)
                return std::nullopt;
            array.push_back(std::move(*value));
        }
        return LSPJSONValue::array(std::move(array));
    }
    case simdjson::dom::element_type::STRING: {
        std::string_view text;
        if (element.get(text) != simdjson::SUCCESS)
            return std::nullopt;
        return LSPJSONValue::string(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    case simdjson::dom::element_type::INT64: {
        int64_t value = 0;
        if (element.get(value) != simdjson::SUCCESS)
            return std::nullopt;
        return LSPJSONValue::integer(value);
    }
    // simdjson reports this type only for integers too large for int64_t. They become doubles and
    // may be rounded: 18446744073709551615 turns into 18446744073709551616.
    case simdjson::dom::element_type::UINT64: {
        uint64_t value = 0;
        if (element.get(value) != simdjson::SUCCESS)
            return std::nullopt;
        return LSPJSONValue::number(static_cast<double>(value));
    }
    case simdjson::dom::element_type::DOUBLE: {
        double value = 0;
        if (element.get(value) != simdjson::SUCCESS)
            return std::nullopt;
        return LSPJSONValue::number(value);
    }
    case simdjson::dom::element_type::BOOL: {
        bool value = false;
        if (element.get(value) != simdjson::SUCCESS)
            return std::nullopt;
        return LSPJSONValue::boolean(value);
    }
    case simdjson::dom::element_type::NULL_VALUE: return LSPJSONValue::null();
    }
    return std::nullopt;
}

nlohmann::json toNlohmann(const LSPJSONValue& value)
{
    // Each accessor is dereferenced without a check, relying on it to hold a value for its own
    // kind.
    switch (value.kind()) {
    case LSPJSONValue::Kind::string: return value.asString()->toStdString();
    case LSPJSONValue::Kind::number: {
        const double number = *value.asDouble();
        // JSON has no NaN or infinity: they go out as null, like every mainstream writer does.
        if (!std::isfinite(number))
            return nullptr;
        // Stays a double in the tree, which makes dump() write 1 as 1.0.
        return number;
    }
    case LSPJSONValue::Kind::integer: return *value.wholeNumber();
    case LSPJSONValue::Kind::boolean: return *value.asBool();
    case LSPJSONValue::Kind::object: {
        // nlohmann::json sorts object members by name, so the text follows that order and not the
        // order of the source. If a name came twice, the later value would replace the earlier
        // one.
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [name, member] : *value.asObject())
            object[name.toStdString()] = toNlohmann(member);
        return object;
    }
    case LSPJSONValue::Kind::array: {
        nlohmann::json array = nlohmann::json::array();
        for (const auto& element : *value.asArray())
            array.push_back(toNlohmann(element));
        return array;
    }
    case LSPJSONValue::Kind::null: break;
    }
    return nullptr;
}

} // namespace

std::optional<LSPJSONValue> parseJSON(QByteArrayView json)
{
    // One parser per thread: it keeps its buffers between documents.
    thread_local simdjson::dom::parser parser;
    // simdjson may read beyond the end of its input, so the text is first copied into a buffer
    // with the padding it requires.
    simdjson::padded_string padded(json.data(), std::size_t(json.size()));
    simdjson::dom::element root;
    if (parser.parse(padded).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    // root refers to memory of the parser that the next parse on this thread reuses, so it must be
    // converted before returning.
    return convert(root, 0);
}

QByteArray serializeJSON(const LSPJSONValue& value)
{
    // Invalid UTF-16 (a lone surrogate) was already replaced by QString::toStdString; replace
    // rather than throw for anything else.
    const std::string text = toNlohmann(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString renderJSON(const LSPJSONValue& value) { return QString::fromUtf8(serializeJSON(value)); }

} // namespace LSPInfrastructure
