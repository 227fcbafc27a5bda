/*
 * Lists the kinds of place a location can be and ties each to the text that stands for it in JSON.
 */
#pragma once

#include "DomainCoding/RawValues.h"

#include <QHashFunctions>

namespace NavigationHistoryDomain {

enum class NavigationLocationKind {
    document,
    virtualDocument,
    terminalSession,
    editorTab,
    window,
    workspace,
    gitDiff,
    searchResult,
    custom,
};

// Hashes the enumerator's number, so reordering the kinds changes the hashes but not the stored
// text.
inline size_t qHash(NavigationLocationKind kind, size_t seed = 0) { return ::qHash(int(kind), seed); }

} // namespace NavigationHistoryDomain

template <>
struct DomainCoding::RawValues<NavigationHistoryDomain::NavigationLocationKind> {
    using Kind = NavigationHistoryDomain::NavigationLocationKind;
    static constexpr std::string_view typeName = "NavigationLocationKind";
    // Each enumerator has one entry. A new kind needs one here too, and after a change to a text,
    // JSON stored with the old one no longer matches that kind.
    static constexpr std::array cases {
        std::pair { Kind::document, std::string_view("document") },
        std::pair { Kind::virtualDocument, std::string_view("virtualDocument") },
        std::pair { Kind::terminalSession, std::string_view("terminalSession") },
        std::pair { Kind::editorTab, std::string_view("editorTab") },
        std::pair { Kind::window, std::string_view("window") },
        std::pair { Kind::workspace, std::string_view("workspace") },
        std::pair { Kind::gitDiff, std::string_view("gitDiff") },
        std::pair { Kind::searchResult, std::string_view("searchResult") },
        std::pair { Kind::custom, std::string_view("custom") },
    };
};
