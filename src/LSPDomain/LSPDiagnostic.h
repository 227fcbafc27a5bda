#pragma once

#include "LSPDomain/LSPRange.h"

#include <QString>

#include <optional>

namespace LSPDomain {

struct LSPDiagnostic {
    LSPRange range;
    std::optional<qint64> severity; // 1 error, 2 warning, 3 information, 4 hint, as sent
    QString message;
    bool operator==(const LSPDiagnostic&) const = default;
};

} // namespace LSPDomain
