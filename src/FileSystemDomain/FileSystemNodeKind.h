/*
 * Tells files from folders and gives each kind its JSON text.
 */
#pragma once

#include "DomainCoding/RawValues.h"

namespace FileSystemDomain {

enum class FileSystemNodeKind { file, folder };

} // namespace FileSystemDomain

template <>
struct DomainCoding::RawValues<FileSystemDomain::FileSystemNodeKind> {
    static constexpr std::string_view typeName = "FileSystemNodeKind";
    // These strings appear under a node's "kind" key, so changing one changes the format.
    static constexpr std::array cases {
        std::pair { FileSystemDomain::FileSystemNodeKind::file, std::string_view("file") },
        std::pair { FileSystemDomain::FileSystemNodeKind::folder, std::string_view("folder") },
    };
};
