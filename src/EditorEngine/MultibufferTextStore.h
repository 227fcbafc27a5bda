#pragma once

#include "EditorEngine/EditorTextDocument.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace EditorEngine {

// Several files' texts (excerpts) joined into one editable text, as the all-changes view shows
// them: the non-empty excerpts in order with one LF between each two. Edits go to the one excerpt
// that holds their start, cut at its end. Its lines and offsets describe the joined text exactly as
// a fresh scan of it would, including the empty line an excerpt ending with a line break leaves
// before the next one.
class MultibufferTextStore final : public EditableTextModel {
public:
    struct Excerpt {
        QString id;
        std::shared_ptr<EditorTextDocument> document;
    };

    explicit MultibufferTextStore(const QList<std::pair<QString, QString>>& excerpts = {});

    qint64 excerptCount() const { return excerpts_.size(); }
    // Excerpt accessors take an index in 0..<excerptCount().
    QString excerptID(qsizetype index) const { return excerpts_[index].id; }
    QString excerptText(qsizetype index) const { return excerpts_[index].document->text(); }
    const Excerpt& excerpt(qsizetype index) const { return excerpts_[index]; }
    qint64 charStart(qsizetype index) const { return charStarts_[index]; }
    qint64 length(qsizetype index) const { return excerpts_[index].document->length(); }
    qint64 lineStart(qsizetype index) const { return lineStarts_[index]; }
    qint64 displayLineCount(qsizetype index) const;
    qint64 globalOffset(qsizetype index, qint64 localOffset) const;
    qint64 globalLine(qsizetype index, qint64 localLine) const;
    bool isExcerptNonEmpty(qsizetype index) const;

    QString composedText() const;
    // The first non-empty excerpt whose span (its end included) holds the clamped offset.
    std::optional<qsizetype> excerptIndex(qint64 offset) const;
    // (excerpt, local offset, local length cut at the excerpt's end).
    struct Localized {
        qsizetype excerpt;
        qint64 offset;
        qint64 length;
    };
    std::optional<Localized> localize(qint64 offset, qint64 length) const;
    // (excerpt, local line) of a joined line.
    std::optional<std::pair<qsizetype, qint64>> excerptLocation(qint64 line) const;

    // The length of the excerpt's text after the last edit inside one; 0 otherwise.
    qint64 charsRewrittenLastEdit() const { return charsRewrittenLastEdit_; }
    qint64 editVersion() const { return editVersion_; }

    qint64 length() const override { return totalLength_; }
    qint64 lineCount() const override { return totalLineCount_; }
    QString text() const override { return composedText(); }
    QString lineText(qint64 line) const override;
    qint64 lineContentLength(qint64 line) const override;
    LineInfo lineInfo(qint64 line) const override;
    // Every line has the store's edit version.
    qint64 lineRevision(qint64 line) const override;
    EditorPosition position(qint64 offset) const override;
    qint64 offset(qint64 line, qint64 column) const override;
    qint64 clampedOffset(qint64 offset) const override;
    std::optional<char16_t> character(qint64 offset) const override;
    QString substring(qint64 location, qint64 length) const override;
    TextBuffer makeTextBuffer() const override;
    // The change's range covers the inserted text in the new joined text.
    TextChange replaceCharacters(qint64 location, qint64 length, const QString& replacement) override;

private:
    void rebuild();
    // True when the excerpt's final break leaves an empty line of the joined text after it.
    bool endsWithOpenLine(qsizetype index) const;
    bool followedBySeparator(qsizetype index) const;

    QList<Excerpt> excerpts_;
    QList<qint64> charStarts_;
    QList<qint64> lineStarts_;
    qint64 totalLength_ = 0;
    qint64 totalLineCount_ = 1;
    qint64 charsRewrittenLastEdit_ = 0;
    qint64 editVersion_ = 0;
};

} // namespace EditorEngine
