#pragma once

#include "LSPDomain/LSPJSONValue.h"

#include <QMap>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace LSPDomain {

// The complete launch recipe of one server process.
struct LSPProcessConfiguration {
    QUrl executableURL; // started directly, never looked up or run through a shell
    QStringList arguments;
    std::optional<QUrl> workingDirectory; // absent: the application's own folder
    QMap<QString, QString> environment; // the child's whole environment
    std::optional<LSPJSONObject> initializationOptions; // absent rather than empty

    bool operator==(const LSPProcessConfiguration&) const = default;
};

} // namespace LSPDomain
