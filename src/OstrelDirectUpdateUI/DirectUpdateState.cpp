/*
 * Converts update states to their text names and back through one table, so both directions agree.
 */
#include "OstrelDirectUpdateUI/DirectUpdateState.h"

#include <array>
#include <utility>

namespace OstrelDirectUpdateUI {

namespace {

// A new state needs an entry here and a larger array size.
constexpr std::array<std::pair<DirectUpdateState, const char*>, 6> names { { { DirectUpdateState::idle, "idle" },
    { DirectUpdateState::checking, "checking" }, { DirectUpdateState::available, "available" },
    { DirectUpdateState::downloading, "downloading" }, { DirectUpdateState::installing, "installing" },
    { DirectUpdateState::failed, "failed" } } };

} // namespace

QString rawValue(DirectUpdateState state)
{
    for (const auto& [each, name] : names) {
        if (each == state)
            return QString::fromLatin1(name);
    }
    // A state without an entry gives a null string.
    return {};
}

// The match is exact and case-sensitive: "idle" is found, "Idle" gives nullopt.
std::optional<DirectUpdateState> directUpdateState(const QString& rawValue)
{
    for (const auto& [each, name] : names) {
        if (rawValue == QLatin1StringView(name))
            return each;
    }
    return std::nullopt;
}

} // namespace OstrelDirectUpdateUI
