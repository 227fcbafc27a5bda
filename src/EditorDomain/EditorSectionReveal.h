#pragma once

#include <QString>
#include <QUuid>

namespace EditorDomain {

// Asks a view showing a bundle to scroll to one file, named by its display path; the fresh token
// makes asking twice for the same path two requests.
struct EditorSectionReveal {
    QString path;
    QUuid token;

    bool operator==(const EditorSectionReveal&) const = default;
};

} // namespace EditorDomain
