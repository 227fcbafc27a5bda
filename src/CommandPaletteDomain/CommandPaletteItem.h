#pragma once

#include "CommandPaletteDomain/CommandPaletteAction.h"
#include "CommandPaletteDomain/CommandPaletteItemID.h"
#include "CommandPaletteDomain/CommandPaletteItemKind.h"
#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace CommandPaletteDomain {

// One palette entry. Nothing makes ids unique within a list: the palette store drops duplicates
// by action, not by id.
struct CommandPaletteItem {
    CommandPaletteItemID id;
    // The main text, and the ranking's tie-break key.
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> detail;
    // Name of the icon the row draws, unless `assetImageName` names one of the application's own.
    QString systemImage;
    std::optional<QString> assetImageName;
    CommandPaletteItemKind kind = CommandPaletteItemKind::command;
    CommandPaletteAction action;
    // Further words the entry is found by, searched after title, subtitle and detail.
    QStringList keywords;
    std::optional<QString> shortcutHint;
    // The heading the view groups the entry under.
    std::optional<QString> section;
    std::optional<CommandPaletteAction> secondaryAction;
    std::optional<QString> secondaryLabel;
    std::optional<CommandPaletteAction> tertiaryAction;
    std::optional<QString> tertiaryLabel;

    bool operator==(const CommandPaletteItem&) const = default;

    // Optional fields are written only when present. Reading requires "id", "title",
    // "systemImage", "kind", "action" and "keywords"; a missing or null optional is absent.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<CommandPaletteItem> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace CommandPaletteDomain
