#pragma once

#include "FileSystemDomain/FileSystemCommand.h"
#include "FileSystemDomain/FileSystemCommandResult.h"
#include "FileSystemDomain/FileSystemService.h"

#include <memory>

namespace FileSystemApplication {

// Turns one command into exactly one call of the service it drives, on the calling thread. It
// adds no checks of its own and returns no partial result: a failed call fails the command with
// that call's error, unchanged.
class FileSystemCommandBus {
public:
    explicit FileSystemCommandBus(std::shared_ptr<const FileSystemDomain::FileSystemService> service);

    const FileSystemDomain::FileSystemService& service() const { return *service_; }

    FileSystemDomain::FileSystemResult<FileSystemDomain::FileSystemCommandResult> execute(
        const FileSystemDomain::FileSystemCommand& command) const;

private:
    std::shared_ptr<const FileSystemDomain::FileSystemService> service_;
};

} // namespace FileSystemApplication
