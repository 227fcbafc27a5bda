#pragma once

#include "LSPDomain/LanguageServerReadinessMachine.h"

#include <QString>
#include <QUrl>

namespace EditorWorkbench {

// What the workbench tells its views about one file's language server: the server it was probed
// for, in which project, and how ready it is.
struct EditorWorkbenchLanguageServerReadiness {
    QUrl fileURL;
    QString serverName;
    QUrl workspaceRoot;
    LSPDomain::LanguageServerReadinessState state;

    bool operator==(const EditorWorkbenchLanguageServerReadiness&) const = default;
};

} // namespace EditorWorkbench
