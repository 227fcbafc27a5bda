#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "DomainCoding/KeyedDecoder.h"
#include "Kavrello/Focus/KavrelloWorkspacePreferredFocus.h"
#include "NavigationHistoryDomain/NavigationHistorySnapshot.h"
#include "TerminalDomain/TerminalLayoutState.h"

#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>

namespace Kavrello {

// One workspace of a window: the unit of session snapshots.
struct KavrelloWorkspaceArea {
    QUuid id;
    QString title;
    // The user typed the title: it is shown for the workspace wherever its name appears, in
    // place of what runs in it, until the workspace's work takes a title of its own.
    bool isTitleManual = false;
    // Standardized (no "." or ".." segments).
    QUrl rootURL;
    TerminalDomain::TerminalLayoutState terminalLayout;
    NavigationHistoryDomain::NavigationHistorySnapshot navigationSnapshot;
    bool isEditorAreaVisible = false;
    // The editor's share of the editor/terminal split, 0.15 to 0.85.
    double mainEditorTerminalSplitRatio = 0.5;
    std::optional<KavrelloWorkspacePreferredFocus> preferredFocus;

    // Every field, the ratio as a number (a NaN ratio equals nothing).
    bool operator==(const KavrelloWorkspaceArea&) const = default;

    // "preferredFocus" only when present, "isTitleManual" only when true.
    QJsonObject toJson() const;
    // The navigation history is never read back: a decoded area starts with an empty one. A
    // missing or null ratio is 0.5; every ratio is clamped; the root is standardized.
    static DomainCoding::Decoded<KavrelloWorkspaceArea> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

// Into 0.15…0.85; not a number gives 0.15.
double clampedSplitRatio(double ratio);

// Upper-case hyphenated text, as every stored UUID is written.
QString uuidText(const QUuid& id);
using DomainCoding::decodeUuid;

// {"terminalPane":{"_0":id}}, {"editorPanel":{}}, {"leftPanel":{}}, {"rightPanel":{}}.
QJsonObject preferredFocusToJson(const KavrelloWorkspacePreferredFocus& focus);
DomainCoding::Decoded<KavrelloWorkspacePreferredFocus> preferredFocusFromJson(const QJsonValue& value,
    const DomainCoding::CodingPath& codingPath);

} // namespace Kavrello
