#pragma once

namespace Common {

// One visitor out of several lambdas, for std::visit over a variant's cases.
template <typename... Functions>
struct Overloaded : Functions... {
    using Functions::operator()...;
};
// clang 16 (the fuzz build) still needs the guide C++20 made implicit.
template <typename... Functions>
Overloaded(Functions...) -> Overloaded<Functions...>;

} // namespace Common
