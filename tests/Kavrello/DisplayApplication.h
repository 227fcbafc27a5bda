#pragma once

#include "VirtualDisplay.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace Kavrello::Testing {

// The test's widgets application, drawing on `display` and kept past its last window closing.
inline std::unique_ptr<QApplication> widgetsApplicationOn(const VirtualDisplay& display)
{
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    static int argc = 1;
    static char name[] = "KavrelloTests";
    static char* argv[] = { name, nullptr };
    auto application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return application;
}

} // namespace Kavrello::Testing
