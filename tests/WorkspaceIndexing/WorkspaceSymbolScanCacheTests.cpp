/*
 * Checks a cache of scanned symbols keyed by path, where a lookup hits only if the signature and
 * the language equal those stored. The first test follows the access tick through hits and shows
 * that a mismatch removes the entry. The second fills the cache to 5000 files and watches which
 * path leaves as more are stored.
 */
#include "WorkspaceIndexing/WorkspaceSymbolScanCache.h"

#include <gtest/gtest.h>

using namespace WorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using EditorDomain::EditorLanguageIdentifier;

namespace {

// The baseline of both tests. The misses below each change one part of the key, so a cache that
// ignored that part would fail on its row.
const WorkspaceSymbolFileSignature Signature { 10, 1'700'000'000'000'000'000 };

QList<WorkspaceIndexedSymbol> symbolsOf(const QString& path)
{
    return { WorkspaceIndexedSymbol(std::nullopt, "f", WorkspaceSymbolKind::function, EditorLanguageIdentifier::c,
        WorkspaceSymbolLocation(path, path, 1, 1)) };
}

} // namespace

TEST(WorkspaceSymbolScanCache, HitsRefreshTheTickAndMismatchesDropTheEntry)
{
    WorkspaceSymbolScanCache cache;
    cache.store(symbolsOf("/a.c"), "/a.c", Signature, EditorLanguageIdentifier::c);
    const auto first = cache.symbols("/a.c", Signature, EditorLanguageIdentifier::c);
    const auto tickAfterFirst = cache.accessTick("/a.c");
    EXPECT_EQ(first, symbolsOf("/a.c"));
    EXPECT_EQ(cache.symbols("/a.c", Signature, EditorLanguageIdentifier::c), symbolsOf("/a.c"));
    // The tick has to grow with each hit, or a file in constant use would look as old as its first
    // store and be evicted.
    EXPECT_GT(cache.accessTick("/a.c"), tickAfterFirst);

    const struct {
        WorkspaceSymbolFileSignature signature;
        EditorLanguageIdentifier language;
    } misses[] = {
        { { 11, Signature.modificationDate }, EditorLanguageIdentifier::c },
        { { 10, *Signature.modificationDate + 1 }, EditorLanguageIdentifier::c },
        { { 10, std::nullopt }, EditorLanguageIdentifier::c },
        { Signature, EditorLanguageIdentifier::cpp },
    };
    for (const auto& miss : misses) {
        // Stored anew in each round, because the miss of the round before removed the entry.
        cache.store(symbolsOf("/a.c"), "/a.c", Signature, EditorLanguageIdentifier::c);
        EXPECT_EQ(cache.symbols("/a.c", miss.signature, miss.language), std::nullopt);
        // Even the right key misses now: the mismatch has dropped the entry and not just skipped
        // it.
        EXPECT_EQ(cache.symbols("/a.c", Signature, EditorLanguageIdentifier::c), std::nullopt);
        EXPECT_FALSE(cache.contains("/a.c"));
    }
    // An entry stored without a date matches a lookup without one.
    cache.store({}, "/b.c", { 3, std::nullopt }, EditorLanguageIdentifier::c);
    // An empty list is a hit and differs from nullopt, so a file known to have no symbols can be
    // told from one not scanned yet.
    EXPECT_EQ(cache.symbols("/b.c", { 3, std::nullopt }, EditorLanguageIdentifier::c), QList<WorkspaceIndexedSymbol> {});
}

TEST(WorkspaceSymbolScanCache, EvictsTheLeastRecentlyUsedBeyond5000Files)
{
    WorkspaceSymbolScanCache cache;
    for (int i = 0; i < 5000; ++i)
        cache.store({}, QStringLiteral("/f%1").arg(i), Signature, EditorLanguageIdentifier::c);
    // A lookup just before the next store saves the oldest file; the second oldest goes instead.
    ASSERT_TRUE(cache.symbols("/f0", Signature, EditorLanguageIdentifier::c));
    cache.store({}, "/f5000", Signature, EditorLanguageIdentifier::c);
    EXPECT_EQ(cache.count(), 5000);
    EXPECT_TRUE(cache.contains("/f0"));
    EXPECT_FALSE(cache.contains("/f1"));
    // With f1 gone and f0 refreshed, f2 is the oldest entry left.
    cache.store({}, "/f5001", Signature, EditorLanguageIdentifier::c);
    EXPECT_FALSE(cache.contains("/f2"));
    EXPECT_TRUE(cache.contains("/f5001"));
}
