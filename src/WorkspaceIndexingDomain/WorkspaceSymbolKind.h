/*
 * Lists the kinds a symbol can have and pairs each with its raw string. The enum and the table are
 * kept in step by hand: a new kind needs an entry in both.
 */
#pragma once

#include "DomainCoding/RawValues.h"

namespace WorkspaceIndexingDomain {

enum class WorkspaceSymbolKind {
    // The trailing underscore, here and on struct_, enum_ and namespace_, is needed because the
    // bare words are C++ keywords.
    class_,
    struct_,
    enum_,
    protocol,
    interface,
    type,
    function,
    method,
    variable,
    constant,
    namespace_,
    unknown,
};

} // namespace WorkspaceIndexingDomain

// The raw strings are the case names ("class", not the C++ spelling).
template <>
struct DomainCoding::RawValues<WorkspaceIndexingDomain::WorkspaceSymbolKind> {
    using K = WorkspaceIndexingDomain::WorkspaceSymbolKind;
    static constexpr std::string_view typeName = "WorkspaceSymbolKind";
    // Each pair carries the string without that underscore, so K::namespace_ goes with
    // "namespace". Renaming an enumerator leaves the string untouched, while editing a string
    // changes the raw form.
    static constexpr std::array cases {
        std::pair { K::class_, std::string_view("class") },
        std::pair { K::struct_, std::string_view("struct") },
        std::pair { K::enum_, std::string_view("enum") },
        std::pair { K::protocol, std::string_view("protocol") },
        std::pair { K::interface, std::string_view("interface") },
        std::pair { K::type, std::string_view("type") },
        std::pair { K::function, std::string_view("function") },
        std::pair { K::method, std::string_view("method") },
        std::pair { K::variable, std::string_view("variable") },
        std::pair { K::constant, std::string_view("constant") },
        std::pair { K::namespace_, std::string_view("namespace") },
        std::pair { K::unknown, std::string_view("unknown") },
    };
};
