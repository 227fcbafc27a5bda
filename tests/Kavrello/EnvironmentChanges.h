#pragma once

#include "../EventLoopTestSupport.h"
#include "Marrowick/View/Gpu/GlRenderContext.h"

#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>
#include <string>

namespace Kavrello::WindowTesting {

// Changes to the process's environment while an application may run. The GL driver reads the
// environment on its worker as it loads, and a setenv beside a getenv on another thread can crash,
// so each change waits until no load is under way. The first value each name had comes back at
// `restore`, once the application is gone.
class EnvironmentChanges {
public:
    void set(const char* name, const QByteArray& value)
    {
        waitForDriverLoad();
        if (!saved_.contains(name))
            saved_.emplace(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        qputenv(name, value);
    }
    void restore()
    {
        if (saved_.empty())
            return;
        waitForDriverLoad();
        for (const auto& [name, value] : saved_) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
        saved_.clear();
    }
    static void waitForDriverLoad()
    {
        ::Testing::processEventsUntil(
            [] { return Marrowick::GlRenderContext::shared().state() != Marrowick::GlRenderContext::State::preparing; }, 30000);
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

} // namespace Kavrello::WindowTesting
