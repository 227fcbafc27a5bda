#pragma once

#include <QByteArray>

#include <optional>

namespace FileSystemInfrastructure::FileReading {

// Reads a regular file whole into `into` (links followed; its previous contents replaced).
// Anything that is not a regular file once opened (a folder, a pipe, a device) is refused
// without blocking, and so is a file of `sizeLimit` bytes or more when a limit is given. False
// when nothing was read.
bool readRegularFile(const QByteArray& path, QByteArray& into, std::optional<qint64> sizeLimit = std::nullopt);

} // namespace FileSystemInfrastructure::FileReading
