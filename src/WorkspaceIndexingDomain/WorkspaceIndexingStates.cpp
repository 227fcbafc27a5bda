/*
 * Implements the indexing values: limits on progress counts, JSON for progress and state, and the
 * questions asked of a whole collection. Encoding leaves out absent optionals, and decoding reads
 * the same keys back through one KeyedDecoder per object. The collection's file and symbol lists
 * both build on orderedSnapshots, so they present the roots in the same order.
 */
#include "DomainCoding/KeyedDecoder.h"
#include "FileSystemDomain/NaturalOrder.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionState.h"

#include <algorithm>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace WorkspaceIndexingDomain {

// Lists the working phases by name, so a phase added to the enum counts as not in progress until
// it is added here.
bool isInProgress(WorkspaceIndexingPhase phase)
{
    return phase == WorkspaceIndexingPhase::scanningFiles || phase == WorkspaceIndexingPhase::startingLanguageServices
        || phase == WorkspaceIndexingPhase::indexing;
}

// Each count is limited on its own and the two are not compared: (-3, none) gives 0 with no total,
// and (5, -1) gives 5 with a total of 0.
WorkspaceIndexingProgress::WorkspaceIndexingProgress(qint64 completedUnitCount, std::optional<qint64> totalUnitCount)
    : completedUnitCount(std::max<qint64>(0, completedUnitCount))
    , totalUnitCount(totalUnitCount ? std::optional(std::max<qint64>(0, *totalUnitCount)) : std::nullopt)
{
}

QJsonObject WorkspaceIndexingProgress::toJson() const
{
    QJsonObject json { { u"completedUnitCount"_s, completedUnitCount } };
    // The key is left out when there is no total, which keeps an unknown total distinct from a
    // total of 0.
    if (totalUnitCount)
        json.insert(u"totalUnitCount"_s, *totalUnitCount);
    return json;
}

DomainCoding::Decoded<WorkspaceIndexingProgress> WorkspaceIndexingProgress::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceIndexingProgress progress;
    progress.completedUnitCount = in.integer(u"completedUnitCount");
    progress.totalUnitCount = in.optionalInteger(u"totalUnitCount");
    return in.finish(std::move(progress));
}

QJsonObject WorkspaceIndexingState::toJson() const
{
    QJsonObject json { { u"phase"_s, DomainCoding::rawValue(phase) } };
    if (progress)
        json.insert(u"progress"_s, progress->toJson());
    if (snapshot)
        json.insert(u"snapshot"_s, snapshot->toJson());
    if (message)
        json.insert(u"message"_s, *message);
    return json;
}

// The one decoder sees every key of the object, and finish turns the filled state into the result.
// The nested progress and snapshot are handed the coding path the decoder supplies, so they decode
// relative to their own place in the document.
DomainCoding::Decoded<WorkspaceIndexingState> WorkspaceIndexingState::fromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath)
{
    DomainCoding::KeyedDecoder in(value, codingPath);
    WorkspaceIndexingState state;
    state.phase = in.decode<WorkspaceIndexingPhase>(u"phase", DomainCoding::decodeRawValue<WorkspaceIndexingPhase>);
    state.progress = in.decodeIfPresent<WorkspaceIndexingProgress>(u"progress", [](const QJsonValue& v, const DomainCoding::CodingPath& p) {
        return WorkspaceIndexingProgress::fromJson(v, p);
    });
    state.snapshot = in.decodeIfPresent<WorkspaceIndexSnapshot>(u"snapshot", [](const QJsonValue& v, const DomainCoding::CodingPath& p) {
        return WorkspaceIndexSnapshot::fromJson(v, p);
    });
    state.message = in.optionalString(u"message");
    return in.finish(std::move(state));
}

QList<WorkspaceIndexSnapshot> WorkspaceIndexCollectionSnapshot::orderedSnapshots() const
{
    QList<WorkspaceIndexSnapshot> ordered(snapshots.cbegin(), snapshots.cend());
    // Sorts a copy, leaving the collection as it is. Being stable, the sort keeps snapshots whose
    // root paths rank equal in the order the container gave them.
    std::stable_sort(ordered.begin(), ordered.end(), [](const WorkspaceIndexSnapshot& a, const WorkspaceIndexSnapshot& b) {
        return FileSystemDomain::NaturalOrder::less(a.workspace.rootPath, b.workspace.rootPath);
    });
    return ordered;
}

QList<WorkspaceIndexedFile> WorkspaceIndexCollectionSnapshot::allFiles() const
{
    QList<WorkspaceIndexedFile> files;
    // Reserving the summed count up front spares the list from growing while the snapshots are
    // appended.
    files.reserve(totalFileCount());
    // Files are grouped by root, each group in its snapshot's own order. Nothing is merged, so a
    // file listed in two snapshots appears twice.
    for (const WorkspaceIndexSnapshot& snapshot : orderedSnapshots())
        files.append(snapshot.files);
    return files;
}

QList<WorkspaceIndexedSymbol> WorkspaceIndexCollectionSnapshot::allSymbols() const
{
    QList<WorkspaceIndexedSymbol> symbols;
    for (const WorkspaceIndexSnapshot& snapshot : orderedSnapshots())
        symbols.append(snapshot.symbols);
    return symbols;
}

qsizetype WorkspaceIndexCollectionSnapshot::totalFileCount() const
{
    qsizetype total = 0;
    // Order does not affect a sum, so this walks the snapshots directly and skips the sorted copy.
    for (const WorkspaceIndexSnapshot& snapshot : snapshots)
        total += snapshot.fileCount();
    return total;
}

bool WorkspaceIndexCollectionState::isIndexing() const
{
    // One root in a working phase is enough; with no states at all the answer is false.
    return std::any_of(states.cbegin(), states.cend(), [](const WorkspaceIndexingState& state) { return isInProgress(state.phase); });
}

} // namespace WorkspaceIndexingDomain
