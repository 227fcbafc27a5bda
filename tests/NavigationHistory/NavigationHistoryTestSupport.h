/*
 * Builds file locations for the navigation history tests from a path.
 */
#pragma once

#include "NavigationHistoryDomain/NavigationLocation.h"

namespace NavigationHistoryTesting {

using namespace NavigationHistoryDomain;

inline NavigationLocation fileAt(const QString& path, std::optional<qint64> line = std::nullopt, const QString& id = {})
{
    NavigationLocation location;
    // By default the id follows the path, so visits to one file share it; a test passes its own to
    // tell them apart.
    location.id = { id.isEmpty() ? QStringLiteral("file:") + path : id };
    location.kind = NavigationLocationKind::document;
    location.title = path.section(u'/', -1);
    location.target = NavigationTarget::File { path };
    if (line)
        location.selection = NavigationSelection::Text { *line, 1 };
    return location;
}

} // namespace NavigationHistoryTesting
