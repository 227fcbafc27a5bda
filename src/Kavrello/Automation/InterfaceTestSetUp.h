#pragma once

#include "Kavrello/Automation/KavrelloLaunchConfiguration.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

namespace Kavrello {

// The process's interface-test flag: one of the eight automation modes is among its arguments.
// Computed once, on first use, and never changed.
bool isInterfaceTestLaunch();

// What every interface-test launch forces before its own settings.
QMap<QString, QString> interfaceTestDefaultSettings();

// A setting's text as its typed value: "true"/"false" in any case, a whole number that fits 64
// bits, a number as the C library reads it in the C locale taking the whole text (no leading
// blank), else the text itself. Not-a-number and the infinities stay text: JSON cannot hold them.
QJsonValue parseInterfaceTestSettingValue(const QString& text);

// An interface-test launch's forced settings: the defaults with the launch's own over them,
// typed; nothing for an ordinary launch.
QJsonObject interfaceTestSettings(const KavrelloLaunchConfiguration& configuration);

// Writes the three theme fixtures into "<workspace>/Fixtures", each whole and replacing what was
// there; a folder or file that cannot be written is skipped.
void seedThemeFixtures(const QString& workspaceFolder);

} // namespace Kavrello
