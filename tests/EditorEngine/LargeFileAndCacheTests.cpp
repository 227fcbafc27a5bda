/*
 * Pins down the size limits for large files, the buffer cache keyed by revision, and the
 * process-wide memory notice with its undo budgets. The three parts are independent of one
 * another.
 */
#include "EditorEngine/EditorLargeFilePolicy.h"
#include "EditorEngine/EditorMemoryPressure.h"
#include "EditorEngine/EditorTextBufferCache.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

using namespace EditorEngine;

TEST(EditorLargeFilePolicy, AnswersAboveEitherThreshold)
{
    const EditorLargeFilePolicy policy;
    // Both limits are inclusive: a file exactly at them passes, and one more byte or line exceeds
    // them.
    EXPECT_FALSE(policy.exceedsLimits(1'048'576, 20'000));
    EXPECT_TRUE(policy.exceedsLimits(1'048'577, 20'000));
    EXPECT_TRUE(policy.exceedsLimits(1'048'576, 20'001));
    // The first two values are raised to at least 1, the third to at least 0.
    EXPECT_EQ(EditorLargeFilePolicy(0, -5, -1), (EditorLargeFilePolicy(1, 1, 0)));

    // Bytes are UTF-8: three two-byte letters exceed five bytes; lines come from the buffer given.
    const EditorLargeFilePolicy tiny(5, 2, 0);
    EXPECT_TRUE(tiny.exceedsLimits(QStringLiteral("\u00e9\u00e9\u00e9")));
    // This character takes two UTF-16 units but four UTF-8 bytes, still within five.
    EXPECT_FALSE(tiny.exceedsLimits(QStringLiteral("\U0001F600")));
    // By default the final break opens a third line, over the limit of two; the buffer in the next
    // check counts only two.
    EXPECT_TRUE(tiny.exceedsLimits(QStringLiteral("a\nb\n")));
    EXPECT_FALSE(tiny.exceedsLimits(QStringLiteral("a\nb\n"), TextBuffer(QStringLiteral("a\nb\n")).withFinalBreak(TextBuffer::FinalBreak::endsLastLine)));
}

TEST(EditorTextBufferCache, KeepsTheBufferOfOneRevision)
{
    EditorTextBufferCache cache;
    EXPECT_EQ(cache.buffer(QStringLiteral("first"), 7).storage(), QStringLiteral("first"));
    // Only the revision is compared, so new text under revision 7 still returns the old buffer.
    // Callers must change the revision or invalidate whenever the text changes.
    EXPECT_EQ(cache.buffer(QStringLiteral("second"), 7).storage(), QStringLiteral("first"));
    EXPECT_EQ(cache.buffer(QStringLiteral("second"), 8).storage(), QStringLiteral("second"));
    cache.invalidate();
    EXPECT_FALSE(cache.cachedRevision || cache.cachedBuffer);
    EXPECT_EQ(cache.buffer(QStringLiteral("third"), 8).storage(), QStringLiteral("third"));
}

TEST(EditorMemoryPressure, OneProcessWideNoticeWithBudgets)
{
    EXPECT_EQ(&editorMemoryPressure(), &EditorMemoryPressure::instance());
    QList<int> levels;
    const auto connection = QObject::connect(&editorMemoryPressure(), &EditorMemoryPressure::memoryPressure, [&](int level) { levels.append(level); });
    editorMemoryPressure().post(2);
    // The slot writes to a local list by reference, so it must be disconnected from the
    // longer-lived notifier before the test ends.
    QObject::disconnect(connection);
    EXPECT_EQ(levels, QList<int> { 2 });
    EXPECT_EQ(EditorMemoryPressure::undoByteBudget(1), 20'971'520);
    EXPECT_EQ(EditorMemoryPressure::undoByteBudget(2), 5'242'880);
}
