/*
 * Turns a diagnostics event into an event name and a set of JSON fields. `exportRepresentation`
 * visits the variant, and overload resolution picks the `represent` function for the case held, so
 * a case without one fails to compile. The helpers at the top give ids and optional texts a single
 * spelling, with JSON null for an absent value.
 */
#include "Kavrello/Focus/KavrelloDiagEvent.h"

#include <QJsonValue>

namespace Kavrello {

namespace {

// Upper case without braces. A null uuid comes out as a string of zeros, not as JSON null.
QJsonValue id(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// The key stays in the record even without an id, so a reader can tell "none" (null) from a null
// uuid (zeros). The inner call takes the overload above, since dereferencing gives a plain QUuid.
QJsonValue id(const std::optional<QUuid>& uuid)
{
    return uuid ? id(*uuid) : QJsonValue(QJsonValue::Null);
}

// An empty string stays an empty string; only an absent one becomes null.
QJsonValue text(const std::optional<QString>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

using E = KavrelloDiagEvent;
using R = KavrelloDiagEvent::ExportRepresentation;

R represent(const E::WorkspaceSwitchBegan& e)
{
    // `from` may be null in the output, while `to` is written as an id string in each record.
    return { QStringLiteral("workspaceSwitchBegan"), { { "from", id(e.from) }, { "to", id(e.to) }, { "src", e.source } } };
}
R represent(const E::WorkspaceSwitchEnded& e)
{
    return { QStringLiteral("workspaceSwitchEnded"), { { "to", id(e.to) }, { "durMs", e.durationMs }, { "reconciles", e.reconcileCount } } };
}
R represent(const E::WorkspaceAreaCreated& e)
{
    return { QStringLiteral("workspaceAreaCreated"), { { "id", id(e.id) }, { "root", e.rootURL } } };
}
R represent(const E::WorkspaceAreaClosed& e)
{
    return { QStringLiteral("workspaceAreaClosed"), { { "id", id(e.id) }, { "reason", e.reason } } };
}
R represent(const E::ReconcileBegan& e)
{
    return { QStringLiteral("reconcileBegan"), { { "ws", id(e.workspaceID) }, { "callsite", e.callsite } } };
}
R represent(const E::ReconcileEnded& e)
{
    // The resolved target goes out under `pane`, and is null when the event carries none.
    return { QStringLiteral("reconcileEnded"), { { "ws", id(e.workspaceID) }, { "durMs", e.durationMs }, { "pane", text(e.resolvedTarget) } } };
}
R represent(const E::FocusRequest& e)
{
    return { QStringLiteral("focusRequest"), { { "target", e.target }, { "reason", e.reason }, { "granted", e.granted } } };
}
R represent(const E::FocusApplyAfterLayoutChange& e)
{
    return { QStringLiteral("focusApplyAfterLayoutChange"), { { "ws", id(e.workspaceID) }, { "durMs", e.durationMs } } };
}
R represent(const E::PtyRegister& e)
{
    // The total goes out under `live`, the key that `ptyRelease` also uses for its count, so both
    // can be read as one series.
    return { QStringLiteral("ptyRegister"), { { "pane", e.paneID.rawValue }, { "ws", id(e.workspaceID) }, { "live", e.totalLive } } };
}
R represent(const E::PtyRelease& e)
{
    return { QStringLiteral("ptyRelease"), { { "pane", e.paneID.rawValue }, { "reason", e.reason }, { "live", e.liveCount } } };
}
R represent(const E::PtyContainerCacheHit& e)
{
    return { QStringLiteral("ptyContainerCacheHit"), { { "pane", e.paneID.rawValue } } };
}
R represent(const E::PtyContainerCacheMiss& e)
{
    return { QStringLiteral("ptyContainerCacheMiss"), { { "pane", e.paneID.rawValue }, { "cached", e.totalCached } } };
}
R represent(const E::PtyOutputChunk& e)
{
    return { QStringLiteral("ptyOutputChunk"), { { "pane", e.paneID.rawValue }, { "bytes", e.bytes }, { "queued", e.queuedBytes } } };
}
R represent(const E::PtyFlushScheduled& e)
{
    return { QStringLiteral("ptyFlushScheduled"), { { "pane", e.paneID.rawValue }, { "aheadMs", e.scheduledMsAhead } } };
}
R represent(const E::PtyFlushExecuted& e)
{
    return { QStringLiteral("ptyFlushExecuted"), { { "pane", e.paneID.rawValue }, { "bytes", e.bytesFlushed }, { "durMs", e.durationMs } } };
}
R represent(const E::RenderTick& e)
{
    // The samples get an object of their own, so a sample's name cannot clash with a field of the
    // record. No samples gives an empty object rather than a missing key.
    QJsonObject samples;
    for (auto it = e.samples.cbegin(); it != e.samples.cend(); ++it)
        samples.insert(it.key(), it.value());
    return { QStringLiteral("renderTick"), { { "samples", samples } } };
}
R represent(const E::ProcessSample& e)
{
    // A resident size past 2^53 bytes is not a real process's.
    return { QStringLiteral("processSample"),
        { { "cpuPercent", e.cpuPercent }, { "rssBytes", static_cast<qint64>(e.residentBytes) }, { "threads", e.totalLiveTasks } } };
}
R represent(const E::Note& e)
{
    return { QStringLiteral("note"), { { "msg", e.text } } };
}

} // namespace

KavrelloDiagEvent::ExportRepresentation KavrelloDiagEvent::exportRepresentation() const
{
    return std::visit([](const auto& event) { return represent(event); }, value);
}

} // namespace Kavrello
