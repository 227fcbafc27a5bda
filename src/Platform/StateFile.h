#pragma once

#include "Platform/AtomicFile.h"

#include <QString>

namespace Platform {

// The application's own files (sessions, settings, activity, saved scrollback, kept-aside text,
// themes): written atomically, a failure told to the user once per file until a write of it
// succeeds; one that cannot be read kept aside, never written over, and its reset told. Any
// thread.
class StateFile {
public:
    StateFile() = delete;

    // `what` names the file's content for the user ("the session", "settings").
    static AtomicFile::Result write(const QString& path, QByteArrayView bytes, const QString& what, AtomicFile::Options options = {});

    // Moves the unreadable file to "<file>.bad" (then ".bad.1", ".bad.2"…, never over an older
    // copy) and tells the user what was reset, why and where the old file is. The path it was
    // moved to; empty when it could not be moved (it then stays where it is). Without `what`
    // nothing is told: for a file rebuilt from others, where nothing was lost.
    static QString keepAside(const QString& path, const QString& what, const QString& reason);
};

} // namespace Platform
