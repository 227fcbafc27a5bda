#pragma once

#include <QString>

namespace Kavrello {

// Why a hook installer stopped; its description is what the user reads.
struct AgentHooksInstallError {
    enum class Kind {
        // The application carries no hook scripts.
        resourceMissing,
        // A file could not be written, copied or read as its format (the user's file is unchanged).
        writeFailed,
    };

    Kind kind = Kind::writeFailed;
    // The system's message, or why the file was refused.
    QString message;
    // The configuration file named when there is no message, e.g. "~/.codex/config.toml".
    QString fileLabel;

    QString description() const
    {
        if (kind == Kind::resourceMissing)
            return QStringLiteral("The application's hook scripts are missing.");
        if (!message.isEmpty())
            return message;
        return QStringLiteral("Could not write %1.").arg(fileLabel);
    }

    bool operator==(const AgentHooksInstallError&) const = default;
};

} // namespace Kavrello
