#pragma once

#include "EditorEngine/EditorContributor.h"

#include <optional>

namespace EditorEngine {

class TextDocument;

// A small modal, vi-like key set: insert/normal/visual modes, h j k l, subword motions, line
// starts and ends, dd, yy, p, o, O, and visual selections extended from a fixed anchor. Keys are
// compared exactly ("escape" or the typed character). It keeps a pending operator key and the
// visual anchor between keys, so each editor needs an instance of its own.
class VimContributor final : public EditorContributor {
public:
    explicit VimContributor(qint64 priority = 100) : priority_(priority) { }

    QString id() const override { return QStringLiteral("vim"); }
    qint64 priority() const override { return priority_; }
    EditorContributorResult handle(const EditorKeyEvent& event, const EditorContext& context) override;

    const std::optional<QString>& pendingKey() const { return pendingKey_; }
    std::optional<qint64> visualAnchor() const { return visualAnchor_; }

private:
    EditorContributorResult handleNormalKey(const QString& key, const EditorContext& context);
    EditorContributorResult handleVisualKey(const QString& key, const EditorContext& context);
    EditorContributorResult extendVisualSelection(qint64 head, const EditorContext& context);

    qint64 priority_;
    std::optional<QString> pendingKey_;
    std::optional<qint64> visualAnchor_;
};

} // namespace EditorEngine
