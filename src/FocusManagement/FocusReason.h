/*
 * Wraps the text naming the cause of a focus move, with factories for the known causes. Equality
 * and hashing both use that text alone, so equal reasons hash alike.
 */
#pragma once

#include <QHashFunctions>
#include <QString>

namespace FocusManagement {

// Why focus is being moved.
struct FocusReason {
    // Any string fits here; a reason built by hand equals a factory's when the text matches, case
    // included.
    QString rawValue;

    static FocusReason openDocument() { return { QStringLiteral("openDocument") }; }
    static FocusReason openLocation() { return { QStringLiteral("openLocation") }; }
    static FocusReason openReference() { return { QStringLiteral("openReference") }; }
    static FocusReason selectTab() { return { QStringLiteral("selectTab") }; }
    static FocusReason navigation() { return { QStringLiteral("navigation") }; }
    static FocusReason userInteraction() { return { QStringLiteral("userInteraction") }; }

    bool operator==(const FocusReason&) const = default;
};

inline size_t qHash(const FocusReason& reason, size_t seed = 0) { return qHash(reason.rawValue, seed); }

} // namespace FocusManagement
