/*
 * Builds the user info that update notices carry and hands out the one centre that emits them.
 */
#include "OstrelDirectUpdateUI/DirectUpdateNotificationCenter.h"

#include <QCoreApplication>
#include <QPointer>

namespace OstrelDirectUpdateUI {

DirectUpdateNotificationCenter& DirectUpdateNotificationCenter::shared()
{
    // The application owns the centre and deletes it; the QPointer then reads null, so a call
    // under a later application makes a new one.
    static QPointer<DirectUpdateNotificationCenter> center;
    if (center.isNull())
        center = new DirectUpdateNotificationCenter(QCoreApplication::instance());
    return *center;
}

QVariantMap DirectUpdateNotificationCenter::statusInfo(
    DirectUpdateState state, const std::optional<QString>& version, std::optional<double> progress, const std::optional<QString>& message)
{
    namespace Key = DirectUpdateNotificationKey;
    QVariantMap info { { QString::fromLatin1(Key::state), rawValue(state) } };
    if (version)
        info.insert(QString::fromLatin1(Key::version), *version);
    // Tests presence, not value: a progress of 0 is still inserted, while an absent one leaves no
    // key.
    if (progress)
        info.insert(QString::fromLatin1(Key::progress), *progress);
    if (message)
        info.insert(QString::fromLatin1(Key::message), *message);
    return info;
}

} // namespace OstrelDirectUpdateUI
