/*
 * Defines the eight steps a pane can move by, with a hash for using them as keys and a table that
 * pairs each with its text name.
 */
#pragma once

#include "DomainCoding/RawValues.h"

#include <QHash>

namespace TerminalDomain {

// A step a pane can take in the column view of its area's split tree.
enum class TerminalMoveDirection {
    up,
    down,
    upLeft,
    downLeft,
    upRight,
    downRight,
    left,
    right,
};

// The leading :: is needed because this function's own name hides Qt's global qHash inside the
// namespace.
inline size_t qHash(TerminalMoveDirection direction, size_t seed = 0) noexcept
{
    return ::qHash(int(direction), seed);
}

} // namespace TerminalDomain

// The table is written by hand, so a new direction needs its pair here as well as its enumerator.
template <>
struct DomainCoding::RawValues<TerminalDomain::TerminalMoveDirection> {
    using D = TerminalDomain::TerminalMoveDirection;
    static constexpr std::string_view typeName = "TerminalMoveDirection";
    static constexpr std::array cases {
        std::pair { D::up, std::string_view("up") },
        std::pair { D::down, std::string_view("down") },
        std::pair { D::upLeft, std::string_view("upLeft") },
        std::pair { D::downLeft, std::string_view("downLeft") },
        std::pair { D::upRight, std::string_view("upRight") },
        std::pair { D::downRight, std::string_view("downRight") },
        std::pair { D::left, std::string_view("left") },
        std::pair { D::right, std::string_view("right") },
    };
};
