#pragma once

#include "EditorEngine/Themes/EditorThemePaletteKind.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace EditorUI {

// One imported theme in the index: its slug (file name and identity), the name the parser gave,
// the palette kind's raw value and when it was installed.
struct InstalledVSCodeTheme {
    QString slug;
    QString name;
    QString paletteKindRaw;
    QDateTime installedAt;

    static InstalledVSCodeTheme make(QString slug, QString name, EditorEngine::EditorThemePaletteKind kind,
        QDateTime installedAt);

    QString id() const { return slug; }
    // "adaptive" and "light" read as themselves; every other text as dark.
    EditorEngine::EditorThemePaletteKind paletteKind() const;

    // The index file: a compact JSON array of {"slug", "name", "paletteKindRaw", "installedAt"},
    // the date in seconds since 2001-01-01T00:00:00Z. Reading needs all four keys in every entry.
    static QByteArray encodeIndex(const QList<InstalledVSCodeTheme>& themes);
    static std::optional<QList<InstalledVSCodeTheme>> decodeIndex(const QByteArray& json);

    bool operator==(const InstalledVSCodeTheme&) const = default;
};

} // namespace EditorUI
