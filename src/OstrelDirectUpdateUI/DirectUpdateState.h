#pragma once

#include <QString>

#include <optional>

namespace OstrelDirectUpdateUI {

// What the self-update manager is doing, as the toolbar shows it.
enum class DirectUpdateState {
    idle,
    checking,
    available,
    downloading,
    installing,
    failed,
};

QString rawValue(DirectUpdateState state);
// Only the six raw values exactly; anything else is none.
std::optional<DirectUpdateState> directUpdateState(const QString& rawValue);

// The keys of a status's user info.
namespace DirectUpdateNotificationKey {
inline constexpr const char* state = "state";
inline constexpr const char* version = "version";
inline constexpr const char* progress = "progress";
inline constexpr const char* message = "message";
} // namespace DirectUpdateNotificationKey

} // namespace OstrelDirectUpdateUI
