#pragma once

#include "FileSystemDomain/FileSystemError.h"
#include "FileSystemDomain/FileSystemPlatformError.h"

#include <expected>
#include <variant>

namespace FileSystemDomain {

// What a file-system operation can fail with: the service's own error or the system's.
using FileSystemFailure = std::variant<FileSystemError, FileSystemPlatformError>;

template <typename T>
using FileSystemResult = std::expected<T, FileSystemFailure>;

} // namespace FileSystemDomain
