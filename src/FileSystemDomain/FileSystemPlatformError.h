#pragma once

#include <QString>

namespace FileSystemDomain {

// A failed file operation of the operating system, passed on untranslated: the call, its errno
// and the path it was about.
struct FileSystemPlatformError {
    QString operation; // e.g. "renameat2", "mkdir"
    int code = 0;
    QString path;

    // The C library's text for `code`, e.g. "File exists".
    QString message() const;

    bool operator==(const FileSystemPlatformError&) const = default;
};

} // namespace FileSystemDomain
