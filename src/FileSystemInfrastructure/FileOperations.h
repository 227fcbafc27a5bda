#pragma once

#include "FileSystemDomain/FileSystemPlatformError.h"

#include <QString>

#include <optional>

namespace FileSystemInfrastructure::FileOperations {

using FileSystemDomain::FileSystemPlatformError;

// Creates an empty file; an entry that exists already (of any kind) is left untouched and is no
// error. Any other failure is.
std::optional<FileSystemPlatformError> createEmptyFileUnlessPresent(const QString& path);

// Creates a folder and any missing folders above it; a folder that exists already is no error,
// anything else under the name is (EEXIST).
std::optional<FileSystemPlatformError> makePath(const QString& path);

// Moves an entry, never replacing one: EEXIST when `to` exists. Across file systems the entry is
// copied (folders with everything below them, links as links) and then removed; a copy that fails
// is removed again and the source stays as it was.
std::optional<FileSystemPlatformError> moveItem(const QString& from, const QString& to);

// Removes an entry permanently, a folder with everything below it; links are removed, never
// followed. Stops at the first entry that cannot be removed.
std::optional<FileSystemPlatformError> removeItem(const QString& path);

} // namespace FileSystemInfrastructure::FileOperations
