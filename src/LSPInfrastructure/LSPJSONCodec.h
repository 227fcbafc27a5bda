#pragma once

#include "LSPDomain/LSPJSONValue.h"

#include <QByteArray>

#include <optional>

namespace LSPInfrastructure {

// Reads a whole JSON document (simdjson); nothing for anything malformed. Safe on any thread.
std::optional<LSPDomain::LSPJSONValue> parseJSON(QByteArrayView json);

// Compact JSON text (nlohmann-json): a `number` keeps its fraction or exponent, so 1.0 never
// reads back as the integer 1.
QByteArray serializeJSON(const LSPDomain::LSPJSONValue& value);

// Compact text of a value, for error texts.
QString renderJSON(const LSPDomain::LSPJSONValue& value);

} // namespace LSPInfrastructure
