#pragma once

#include "Kavrello/Diagnostics/KavrelloDiagEvent.h"

#include <QString>

#include <expected>

namespace Kavrello {

// What focus and keys use of the process-wide diagnostics log.
class KavrelloDiagnosticsInterface {
public:
    virtual ~KavrelloDiagnosticsInterface() = default;

    // Appends the event, stamped, to the log's ring; never fails.
    virtual void record(const KavrelloDiagEvent& event) = 0;
    // Where an export made now goes: "diag-yyyyMMdd-HHmmss.jsonl" in the log folder.
    virtual QString exportFilePath() const = 0;
    // Writes the log as JSON lines (keys sorted), creating the folder; the error's description
    // when that fails.
    virtual std::expected<void, QString> exportTo(const QString& path) = 0;
};

} // namespace Kavrello
