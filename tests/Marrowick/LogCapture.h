#pragma once

#include "Marrowick/Core/Log.h"

#include <string>
#include <string_view>
#include <vector>

namespace Marrowick::Testing {

// Captures the engine's log lines for the life of the scope.
class LogCapture {
public:
    LogCapture()
        : previous_(setLogSink([this](std::string_view line, LogLevel level) {
            lines.emplace_back(line);
            levels.push_back(level);
        }))
    {
    }
    ~LogCapture() { setLogSink(previous_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether any captured line holds the text.
    bool contains(std::string_view text) const
    {
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;
    std::vector<LogLevel> levels; // one per line

private:
    LogSink previous_;
};

} // namespace Marrowick::Testing
