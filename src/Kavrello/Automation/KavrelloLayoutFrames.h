#pragma once

#include <QHash>
#include <QRectF>
#include <QString>

namespace Kavrello {

// The regions whose place on screen interface automation reads.
enum class KavrelloLayoutFrameKind {
    window,
    center,
    terminal,
    editor,
};

inline QString rawValue(KavrelloLayoutFrameKind kind)
{
    switch (kind) {
    case KavrelloLayoutFrameKind::window:
        return QStringLiteral("window");
    case KavrelloLayoutFrameKind::center:
        return QStringLiteral("center");
    case KavrelloLayoutFrameKind::terminal:
        return QStringLiteral("terminal");
    case KavrelloLayoutFrameKind::editor:
        return QStringLiteral("editor");
    }
    return {};
}

inline size_t qHash(KavrelloLayoutFrameKind kind, size_t seed = 0) noexcept
{
    return ::qHash(rawValue(kind), seed);
}

// Where a window's regions ended up, in global coordinates; a region not measured is empty.
struct KavrelloLayoutFrames {
    QRectF window;
    QRectF center;
    QRectF terminal;
    QRectF editor;

    bool operator==(const KavrelloLayoutFrames&) const = default;

    explicit KavrelloLayoutFrames(const QHash<KavrelloLayoutFrameKind, QRectF>& frames = {})
        : window(frames.value(KavrelloLayoutFrameKind::window))
        , center(frames.value(KavrelloLayoutFrameKind::center))
        , terminal(frames.value(KavrelloLayoutFrameKind::terminal))
        , editor(frames.value(KavrelloLayoutFrameKind::editor))
    {
    }

    // Two reports merged: the later one's rectangle wins for a kind both have.
    static QHash<KavrelloLayoutFrameKind, QRectF> combined(QHash<KavrelloLayoutFrameKind, QRectF> earlier,
        const QHash<KavrelloLayoutFrameKind, QRectF>& later)
    {
        for (auto it = later.cbegin(); it != later.cend(); ++it)
            earlier.insert(it.key(), it.value());
        return earlier;
    }
};

} // namespace Kavrello
