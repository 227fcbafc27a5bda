// The GL suite runs on a real X display: Xvfb, started here before the application, with Mesa's
// software OpenGL. Without Xvfb the application runs offscreen and the GL tests skip.
#include "../../Kavrello/VirtualDisplay.h"

#include "Marrowick/View/Gpu/GlRenderContext.h"

#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

bool gpuSuiteHasDisplay = false;

int main(int argc, char** argv)
{
    std::unique_ptr<Kavrello::Testing::VirtualDisplay> display;
    // A child run of this suite (with its own environment) uses the display it was given.
    if (qEnvironmentVariableIsEmpty("TOLVA_GPU_TEST_CHILD")) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (!xvfb.isEmpty()) {
            display = std::make_unique<Kavrello::Testing::VirtualDisplay>(xvfb);
            if (!display->name().empty()) {
                setenv("DISPLAY", display->name().c_str(), 1);
                setenv("QT_QPA_PLATFORM", "xcb", 1);
            }
        }
    }
    gpuSuiteHasDisplay = qgetenv("QT_QPA_PLATFORM") == "xcb" && !qEnvironmentVariableIsEmpty("DISPLAY");
    if (!gpuSuiteHasDisplay)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // llvmpipe: the software renderer, the same on every machine, set up as the application sets it.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    Marrowick::GlRenderContext::configureProcess();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
