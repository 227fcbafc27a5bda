#pragma once

#include <QString>

namespace AppMessagingDomain {

// A handler's answer to one command: the bus stops at the first `handled`.
enum class AppCommandHandlingResult {
    handled,
    unhandled,
};

inline QString caseName(AppCommandHandlingResult result)
{
    return result == AppCommandHandlingResult::handled ? QStringLiteral("handled") : QStringLiteral("unhandled");
}

} // namespace AppMessagingDomain
