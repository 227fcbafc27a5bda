#pragma once

#include "Kavrello/Workspace/KavrelloWorkspaceArea.h"
#include "ShellDomain/ShellLayoutState.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QUuid>

#include <optional>

namespace Kavrello {

// A window's saved state: what the next launch brings back.
struct KavrelloSessionSnapshot {
    qint64 version = 1;
    // UTC, whole seconds.
    QDateTime timestamp;
    ShellDomain::ShellLayoutState shellLayout;
    std::optional<QUuid> activeWorkspaceAreaID;
    QList<KavrelloWorkspaceArea> workspaceAreas;
    // Each workspace's editor layout, carried whole as its stored form.
    QMap<QUuid, QJsonValue> editorWindowStates;
    std::optional<double> mainEditorTerminalSplitRatio;
    QMap<QString, double> terminalSplitRatios;

    bool operator==(const KavrelloSessionSnapshot&) const = default;

    // One object, indented, keys sorted; the editor states as an array alternating id and
    // state, as the layout's panes are written.
    QByteArray encoded() const;
    // Reads what `encoded` writes; the editor states also as an object keyed by id. Every member
    // but the active id and the main ratio is required; unknown members are ignored.
    static DomainCoding::Decoded<KavrelloSessionSnapshot> decoded(const QByteArray& bytes);

    // "v1 areas=2 active=1A2B3C4D editor=false mainRatio=0.50", for the automation overlay.
    QString summary() const;

    // Whether an editor state shows at least one tab in one of its groups.
    static bool editorStateHasTabs(const QJsonValue& state);
};

} // namespace Kavrello
