// The layout frames interface tests read.
#include "Kavrello/Automation/KavrelloLayoutFrames.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

TEST(KavrelloLayoutFrames, MissingKindsAreEmptyAndALaterReportWins)
{
    // The second set of reports goes over the first: center is in both and takes the later
    // rectangle, window is only in the second and is added.
    const auto merged = KavrelloLayoutFrames::combined({ { KavrelloLayoutFrameKind::center, QRectF(0, 0, 10, 10) } },
        { { KavrelloLayoutFrameKind::center, QRectF(1, 2, 30, 40) }, { KavrelloLayoutFrameKind::window, QRectF(0, 0, 99, 99) } });
    const KavrelloLayoutFrames frames(merged);
    EXPECT_EQ(frames.center, QRectF(1, 2, 30, 40));
    EXPECT_EQ(frames.window, QRectF(0, 0, 99, 99));
    // A kind nobody reported is a null rectangle, so readers need no separate test for absence.
    EXPECT_TRUE(frames.terminal.isNull());
    EXPECT_TRUE(frames.editor.isNull());
    EXPECT_EQ(KavrelloLayoutFrames(), KavrelloLayoutFrames(QHash<KavrelloLayoutFrameKind, QRectF> {}));
}

} // namespace
} // namespace Kavrello
