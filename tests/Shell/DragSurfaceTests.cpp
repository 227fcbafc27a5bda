// Window drag surfaces: the band moves its window once the pressed pointer moves, a double click
// toggles maximised, and what takes its own presses inside the band never moves the window.
#include "Shell/NonWindowDragSurface.h"
#include "Shell/ShellChromeButton.h"
#include "Shell/WindowDragSurface.h"
#include "ShellTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;

class DragSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setGeometry(100, 100, 400, 300);
        band = new WindowDragSurface(&window);
        band->setGeometry(0, 0, 400, 34);
        window.show();
        ASSERT_TRUE(processEventsUntil([&] { return window.isVisible(); }));
        start = window.pos();
    }

    QWidget window;
    WindowDragSurface* band = nullptr;
    QPoint start;
};

TEST_F(DragSurfaceTest, ThePressedPointerMovesTheWindowWhereThePlatformHasNoSystemMove)
{
    QTest::mousePress(band, Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseMove(band, QPoint(51, 10));
    EXPECT_EQ(window.pos(), start) << "a move under the threshold is not a drag";
    QTest::mouseMove(band, QPoint(70, 25));
    EXPECT_EQ(window.pos(), start + QPoint(20, 15));
    QTest::mouseRelease(band, Qt::LeftButton, {}, QPoint(70, 25));
    QTest::mouseMove(band, QPoint(90, 25));
    EXPECT_EQ(window.pos(), start + QPoint(20, 15)) << "released: the window stays";
}

TEST_F(DragSurfaceTest, ADoubleClickTogglesMaximisedUnlessZoomingIsOff)
{
    QTest::mouseDClick(band, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_TRUE(window.isMaximized());
    QTest::mouseDClick(band, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_FALSE(window.isMaximized());

    band->setDoubleClickZooms(false);
    QTest::mouseDClick(band, Qt::LeftButton, {}, QPoint(50, 10));
    EXPECT_FALSE(window.isMaximized());
}

TEST_F(DragSurfaceTest, SurfacesAndButtonsInsideTheBandTakeTheirPresses)
{
    auto* spot = new NonWindowDragSurface(band);
    spot->setGeometry(200, 0, 40, 34);
    int clicks = 0;
    auto* button = new ShellChromeButton({ ShellIcon::panelLeft, QStringLiteral("Toggle Left Panel"), true, false, false,
                                             [&] { ++clicks; } },
        band);
    button->move(300, 4);
    spot->show();
    button->show();

    for (QWidget* target : { static_cast<QWidget*>(spot), static_cast<QWidget*>(button) }) {
        const QPoint centre = target->rect().center();
        // Sent through the window as a real pointer would be, so an ignored press would reach the band.
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&window, centre));
        QTest::mouseMove(window.windowHandle(), target->mapTo(&window, centre + QPoint(30, 20)));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, target->mapTo(&window, centre + QPoint(30, 20)));
        EXPECT_EQ(window.pos(), start) << target->metaObject()->className();
    }
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, button->mapTo(&window, button->rect().center()));
    EXPECT_EQ(clicks, 1);

    // The same gesture on the band's own space does move it.
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, QPoint(100, 10));
    const QPoint pointer = window.mapToGlobal(QPoint(130, 30));
    QTest::mouseMove(window.windowHandle(), QPoint(130, 30));
    // Released where the pointer is, which is now elsewhere in the moved window.
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, window.mapFromGlobal(pointer));
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

} // namespace
} // namespace Shell
