/*
 * Defines the load states of a folder and the text for each, which FileSystemNode's JSON uses.
 */
#pragma once

#include "DomainCoding/RawValues.h"

namespace FileSystemDomain {

// Whether a folder's children have been fetched.
enum class FileSystemFolderLoadState { notLoaded, loading, loaded };

} // namespace FileSystemDomain

template <>
struct DomainCoding::RawValues<FileSystemDomain::FileSystemFolderLoadState> {
    static constexpr std::string_view typeName = "FileSystemFolderLoadState";
    // A new state needs a pair here as well; renaming an enumerator leaves the JSON text alone, as
    // the strings are separate.
    static constexpr std::array cases {
        std::pair { FileSystemDomain::FileSystemFolderLoadState::notLoaded, std::string_view("notLoaded") },
        std::pair { FileSystemDomain::FileSystemFolderLoadState::loading, std::string_view("loading") },
        std::pair { FileSystemDomain::FileSystemFolderLoadState::loaded, std::string_view("loaded") },
    };
};
