/*
 * Turns an event into its kind text and a JSON data object. writeExportData opens the object and
 * visits the variant, which selects the describe overload for the held kind; that overload sends
 * its fields through a Sink to the writer. The kind text takes a separate way out, as the return
 * value, so the caller decides where it goes. exportRepresentation runs the same path into a
 * writer of its own and parses the result.
 */
#include "Kavrello/Diagnostics/KavrelloDiagEvent.h"

#include "DomainCoding/JsonWriter.h"

#include <QJsonValue>

namespace Kavrello {

namespace {

using E = KavrelloDiagEvent;

// Writes the data object; ids whole and upper case, absent values null.
struct Sink {
    DomainCoding::JsonWriter& writer;
    // Points at a string literal from describe, so it stays valid after the sink and the writer
    // are gone.
    const char* kindText = nullptr;

    // Only remembers the text; nothing is written into the data object.
    void kind(const char* text) { kindText = text; }
    // Writes the key, then lets the value's type choose the write overload. A plain int is
    // ambiguous between double, qint64 and bool, which is why the counts below are cast to qint64.
    // Text must arrive as a QString: a bare literal would convert to bool.
    template <typename Value>
    void field(const char* key, const Value& value)
    {
        writer.key(QLatin1StringView(key));
        write(value);
    }

    void write(const QUuid& id) { writer.uuid(id); }
    void write(const QString& text) { writer.string(text); }
    void write(double value) { writer.number(value); }
    void write(qint64 value) { writer.integer(value); }
    void write(bool value) { writer.boolean(value); }
    // Unwraps and dispatches again on the inner type. The key is already out by now, so an absent
    // value still shows up as a null field instead of vanishing.
    template <typename Value>
    void write(const std::optional<Value>& value)
    {
        if (value)
            write(*value);
        else
            writer.null();
    }
    // View names are the views' own ASCII names, in QMap's (ascending) order.
    void write(const QMap<QString, qint64>& samples)
    {
        // Owns the Latin-1 bytes for the whole of the object, since the key views passed to the
        // writer below own nothing.
        QList<QByteArray> names;
        names.reserve(samples.size());
        for (auto it = samples.cbegin(); it != samples.cend(); ++it)
            names.append(it.key().toLatin1());
        writer.beginObject();
        // Runs in step with the iterator; both loops walk the same unchanged map, so names[i]
        // belongs to the current count.
        qsizetype i = 0;
        for (auto it = samples.cbegin(); it != samples.cend(); ++it, ++i) {
            writer.key(QLatin1StringView(names[i]));
            writer.integer(it.value());
        }
        writer.endObject();
    }
};

// Each kind's export: its kind text, then its data fields in ascending key order.
void describe(const E::WorkspaceSwitchBegan& e, Sink& s)
{
    s.kind("workspaceSwitchBegan");
    s.field("from", e.from);
    s.field("src", e.source);
    s.field("to", e.to);
}
void describe(const E::WorkspaceSwitchEnded& e, Sink& s)
{
    s.kind("workspaceSwitchEnded");
    s.field("durMs", e.durationMs);
    s.field("reconciles", qint64(e.reconcileCount));
    s.field("to", e.to);
}
void describe(const E::WorkspaceAreaCreated& e, Sink& s)
{
    s.kind("workspaceAreaCreated");
    s.field("id", e.id);
    s.field("root", e.rootURL);
}
void describe(const E::WorkspaceAreaClosed& e, Sink& s)
{
    s.kind("workspaceAreaClosed");
    s.field("id", e.id);
    s.field("reason", e.reason);
}
void describe(const E::ReconcileBegan& e, Sink& s)
{
    s.kind("reconcileBegan");
    s.field("callsite", e.callsite);
    s.field("ws", e.workspaceID);
}
void describe(const E::ReconcileEnded& e, Sink& s)
{
    s.kind("reconcileEnded");
    s.field("durMs", e.durationMs);
    s.field("pane", e.resolvedTarget);
    s.field("ws", e.workspaceID);
}
void describe(const E::FocusRequest& e, Sink& s)
{
    s.kind("focusRequest");
    s.field("granted", e.granted);
    s.field("reason", e.reason);
    s.field("target", e.target);
}
void describe(const E::FocusApplyAfterLayoutChange& e, Sink& s)
{
    s.kind("focusApplyAfterLayoutChange");
    s.field("durMs", e.durationMs);
    s.field("ws", e.workspaceID);
}
void describe(const E::PtyRegister& e, Sink& s)
{
    s.kind("ptyRegister");
    s.field("live", qint64(e.totalLive));
    // The pane's raw text goes out whole; only the log lines shorten it.
    s.field("pane", e.paneID.rawValue);
    s.field("ws", e.workspaceID);
}
void describe(const E::PtyRelease& e, Sink& s)
{
    s.kind("ptyRelease");
    s.field("live", qint64(e.liveCount));
    s.field("pane", e.paneID.rawValue);
    s.field("reason", e.reason);
}
void describe(const E::PtyContainerCacheHit& e, Sink& s)
{
    s.kind("ptyContainerCacheHit");
    s.field("pane", e.paneID.rawValue);
}
void describe(const E::PtyContainerCacheMiss& e, Sink& s)
{
    s.kind("ptyContainerCacheMiss");
    s.field("cached", qint64(e.totalCached));
    s.field("pane", e.paneID.rawValue);
}
void describe(const E::PtyOutputChunk& e, Sink& s)
{
    s.kind("ptyOutputChunk");
    s.field("bytes", e.bytes);
    s.field("pane", e.paneID.rawValue);
    s.field("queued", e.queuedBytes);
}
void describe(const E::PtyFlushScheduled& e, Sink& s)
{
    s.kind("ptyFlushScheduled");
    s.field("aheadMs", e.scheduledMsAhead);
    s.field("pane", e.paneID.rawValue);
}
void describe(const E::PtyFlushExecuted& e, Sink& s)
{
    s.kind("ptyFlushExecuted");
    s.field("bytes", e.bytesFlushed);
    s.field("durMs", e.durationMs);
    s.field("pane", e.paneID.rawValue);
}
void describe(const E::RenderTick& e, Sink& s)
{
    s.kind("renderTick");
    // Nested: "samples" is itself an object with one integer per view name.
    s.field("samples", e.samples);
}
void describe(const E::ProcessSample& e, Sink& s)
{
    s.kind("processSample");
    s.field("cpuPercent", e.cpuPercent);
    // A resident size past 2^53 bytes is not a real process's.
    s.field("rssBytes", static_cast<qint64>(e.residentBytes));
    s.field("threads", qint64(e.totalLiveTasks));
}
void describe(const E::Note& e, Sink& s)
{
    s.kind("note");
    s.field("msg", e.text);
}

} // namespace

KavrelloDiagEvent::ExportRepresentation KavrelloDiagEvent::exportRepresentation() const
{
    // The object is the written text read back: one description serves both forms.
    DomainCoding::JsonWriter writer(DomainCoding::JsonWriter::Style::compact);
    // Must run before take, which hands over the text it wrote.
    const char* kind = writeExportData(writer);
    return { QString::fromLatin1(kind), DomainCoding::parsedJsonValue(writer.take()).toObject() };
}

const char* KavrelloDiagEvent::writeExportData(DomainCoding::JsonWriter& writer) const
{
    Sink sink { writer };
    // The caller has to be at a point where a JSON value may follow: the start of the text, or
    // just after a key as in the line export.
    writer.beginObject();
    // The lambda is compiled for each alternative of the variant, so a kind without a describe
    // overload is a build error here.
    std::visit([&](const auto& event) { describe(event, sink); }, value);
    writer.endObject();
    return sink.kindText;
}

} // namespace Kavrello
