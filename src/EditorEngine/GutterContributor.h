#pragma once

#include "EditorEngine/FileEditorState.h"
#include "EditorEngine/FoldingService.h"
#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/GutterItem.h"

#include <QList>

#include <optional>
#include <utility>

namespace EditorEngine {

using EditorDomain::GutterItem;

// A closed range of 1-based lines, such as the lines in view.
using GutterLines = std::pair<qint64, qint64>;

// The lines of the range that exist in the buffer; none when no line does.
std::optional<GutterLines> clampedGutterLines(const GutterLines& lines, const TextBuffer& buffer);

// A source of gutter marks for the lines in view.
class GutterContributor {
public:
    virtual ~GutterContributor() = default;
    virtual QString id() const = 0;
    virtual qint64 priority() const = 0;
    virtual QList<GutterItem> gutterItems(const TextBuffer& buffer, const FileEditorState& state, const GutterLines& lines) const = 0;
};

enum class GutterActionResult { handled, ignored };

// A breakpoint mark on every requested line that has one (the text is not read).
class BreakpointContributor final : public GutterContributor {
public:
    QString id() const override { return QStringLiteral("breakpoints"); }
    qint64 priority() const override { return 100; }
    QList<GutterItem> gutterItems(const TextBuffer& buffer, const FileEditorState& state, const GutterLines& lines) const override;
};

// Flags lines containing "TODO" (exactly, case-sensitive) in the diagnostics lane.
class DiagnosticContributor final : public GutterContributor {
public:
    QString id() const override { return QStringLiteral("diagnostics"); }
    qint64 priority() const override { return 80; }
    QList<GutterItem> gutterItems(const TextBuffer& buffer, const FileEditorState& state, const GutterLines& lines) const override;
};

// A fold marker on every folding range starting in view, folded or not.
class FoldingContributor final : public GutterContributor {
public:
    QString id() const override { return QStringLiteral("folding"); }
    qint64 priority() const override { return 50; }
    QList<GutterItem> gutterItems(const TextBuffer& buffer, const FileEditorState& state, const GutterLines& lines) const override;

private:
    FoldingService foldingService_;
};

} // namespace EditorEngine
