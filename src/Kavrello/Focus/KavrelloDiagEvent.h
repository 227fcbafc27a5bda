#pragma once

#include <QString>

#include <variant>

namespace Kavrello {

// A diagnostics event. The diagnostics log adds its other cases.
struct KavrelloDiagEvent {
    struct FocusRequest {
        // The focus target's description.
        QString target;
        QString reason;
        bool granted = false;
        bool operator==(const FocusRequest&) const = default;
    };

    using Value = std::variant<FocusRequest>;

    Value value;

    template <typename Case>
        requires std::is_constructible_v<Value, Case>
    KavrelloDiagEvent(Case event)
        : value(std::move(event))
    {
    }

    bool operator==(const KavrelloDiagEvent&) const = default;
};

} // namespace Kavrello
