#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "ShellDomain/ShellBottomPanelState.h"
#include "ShellDomain/ShellSidePanelState.h"

#include <QJsonObject>

namespace ShellDomain {

// The shell layout of one window, stored in the window's session snapshot.
struct ShellLayoutState {
    ShellSidePanelState leftPanel { false, 260 };
    ShellSidePanelState rightPanel { false, 260 };
    ShellBottomPanelState bottomPanel { false, 220 };
    bool isStatusBarVisible = true;

    bool operator==(const ShellLayoutState&) const = default;

    // Keys "leftPanel", "rightPanel", "bottomPanel", "isStatusBarVisible"; a panel's role or kind
    // is written only when present.
    QJsonObject toJson() const;
    // Every key but the role and kind is required; sizes are taken as stored, unclamped.
    static DomainCoding::Decoded<ShellLayoutState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace ShellDomain
