/*
 * Builds small tab groups from short names, with IDs computed from the name so that a test can
 * refer to the same tab again without keeping its ID.
 */
#pragma once

#include "EditorDomain/EditorGroup.h"

#include <QUrl>
#include <QUuid>

namespace EditorDomainTest {

// Tabs and groups with readable, fixed ids: tab "A" has the UUID ...0A, and shows file:///A.
inline QUuid uuidOf(const char* name, char kind = 'a')
{
    QByteArray hex = QByteArray(name).toHex().left(12);
    hex = QByteArray(12 - hex.size(), '0') + hex;
    return QUuid::fromString(QStringLiteral("%1%1%1%1%1%1%1%1-0000-4000-8000-").arg(QLatin1Char(kind)) + QString::fromLatin1(hex));
}

inline EditorDomain::EditorTab tab(const char* name)
{
    return { uuidOf(name), QUrl(QStringLiteral("file:///") + QString::fromLatin1(name)), QString::fromLatin1(name), false, false, false };
}

// The active and mru names are not checked against the tabs, so a group can refer to a tab it does
// not hold.
inline EditorDomain::EditorGroup group(std::initializer_list<const char*> tabs, std::optional<const char*> active,
    std::initializer_list<const char*> mru, const char* name = "G")
{
    EditorDomain::EditorGroup g;
    g.id = uuidOf(name, 'b');
    for (const char* t : tabs)
        g.tabs.push_back(tab(t));
    if (active)
        g.activeTabID = uuidOf(*active);
    for (const char* m : mru)
        g.mruTabIDs.push_back(uuidOf(m));
    return g;
}

inline std::vector<QString> titles(const EditorDomain::EditorGroup& g)
{
    std::vector<QString> result;
    for (const auto& t : g.tabs)
        result.push_back(t.title);
    return result;
}

} // namespace EditorDomainTest
