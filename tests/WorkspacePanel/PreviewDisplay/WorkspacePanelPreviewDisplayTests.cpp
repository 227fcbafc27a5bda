// The preview program on a real X display (Xvfb, started by the test): each tab in the light and
// the dark scheme, as pictures the program takes of its own window.
#include "../../Kavrello/VirtualDisplay.h"

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// How many pixels of a rectangle pass the test.
int countPixels(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += test(image.pixel(x, y)) ? 1 : 0;
    return count;
}

} // namespace

TEST(WorkspacePanelPreviewDisplay, EachTabShowsInLightAndDark)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "needs Xvfb (scripts/bootstrap installs it)";
    Kavrello::Testing::VirtualDisplay display(xvfb);
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start";
    QTemporaryDir pictures;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(display.name()));
    environment.insert("QT_QPA_PLATFORM", "xcb");

    const char* tabs[] = { "files", "search", "git" };
    for (const bool dark : { false, true }) {
        for (int tab = 0; tab < 3; ++tab) {
            const std::string name = std::string(tabs[tab]) + (dark ? " dark" : " light");
            const QString file = pictures.filePath(QStringLiteral("%1-%2.png").arg(tabs[tab], dark ? "dark" : "light"));
            QProcess preview;
            preview.setProcessEnvironment(environment);
            preview.start(WORKSPACE_PANEL_PREVIEW, { "--tab", tabs[tab], dark ? "--dark" : "--light", "--screenshot", file });
            ASSERT_TRUE(preview.waitForFinished(60000)) << name;
            ASSERT_EQ(preview.exitCode(), 0) << name << preview.readAllStandardError().toStdString();
            const QImage shot(file);
            ASSERT_FALSE(shot.isNull()) << name;
            ASSERT_GE(shot.width(), 346) << name;
            ASSERT_GE(shot.height(), 520) << name;

            // The content column (right of the 46-point tab bar) in the scheme, the tab bar tinted
            // darker, the selected tab in the accent, and text drawn in the panel.
            const int ground = qGray(shot.pixel(342, 330));
            EXPECT_EQ(ground < 128, dark) << name << ": background " << ground;
            EXPECT_LT(qGray(shot.pixel(4, 330)), ground) << name << ": the tab bar";
            const auto accent = [](QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 50; };
            for (int other = 0; other < 3; ++other) {
                const QRect button(8, 10 + other * 42, 30, 30);
                EXPECT_EQ(countPixels(shot, button, accent) > 10, other == tab) << name << ": tab " << tabs[other];
            }
            const int drawn = countPixels(shot, QRect(46, 0, 300, 300), [ground](QRgb pixel) { return std::abs(qGray(pixel) - ground) > 80; });
            EXPECT_GT(drawn, 300) << name << ": the panel's text";
        }
    }
}
