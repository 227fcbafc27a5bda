#pragma once

#include "LSPDomain/LSPRange.h"

#include <QUrl>

namespace LSPDomain {

// An element of definition and reference answers.
struct LSPDefinitionLocation {
    QUrl uri;
    LSPRange range;
    bool operator==(const LSPDefinitionLocation&) const = default;
};

} // namespace LSPDomain
