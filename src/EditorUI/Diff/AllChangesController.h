#pragma once

#include "EditorDomain/EditorComparisonDocument.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace EditorUI {

// The per-file review's state: every new-side line of a bundle to search, its inserted lines to
// step through, the current matches, a cursor for each list and the entry last stepped to, which
// the list view scrolls to. Main thread.
class AllChangesController final : public QObject {
    Q_OBJECT
public:
    struct Entry {
        QString docID;
        qint64 line = 1;
        bool operator==(const Entry&) const = default;
    };
    struct RevealTarget {
        QString docID;
        qint64 line = 1;
        qint64 token = 0;
        bool operator==(const RevealTarget&) const = default;
    };

    using QObject::QObject;

    // Reads the documents' new-side lines, unless they have the last load's ids and hunk counts.
    void load(const std::vector<EditorDomain::EditorComparisonDocument>& documents);
    void setSearchText(const QString& text);
    const QString& searchText() const { return searchText_; }

    void moveChange(int step) { move(step, changes_, changeCursor_); }
    void moveMatch(int step) { move(step, matches_, matchCursor_); }

    const std::vector<Entry>& changes() const { return changes_; }
    const std::vector<Entry>& matches() const { return matches_; }
    qint64 changeCount() const { return qint64(changes_.size()); }
    qint64 matchCount() const { return qint64(matches_.size()); }
    qint64 changeCursor() const { return changeCursor_; }
    qint64 matchCursor() const { return matchCursor_; }
    const std::optional<RevealTarget>& reveal() const { return reveal_; }

Q_SIGNALS:
    // The lines, matches or counts changed.
    void changed();
    // A step published a new reveal target.
    void revealChanged();

private:
    struct Line {
        QString docID;
        qint64 line = 1;
        QString text;
    };
    void recomputeMatches();
    void move(int step, const std::vector<Entry>& entries, qint64& cursor);

    QString searchText_;
    std::optional<RevealTarget> reveal_;
    std::vector<Line> newLines_;
    std::vector<Entry> changes_;
    std::vector<Entry> matches_;
    qint64 changeCursor_ = -1;
    qint64 matchCursor_ = -1;
    qint64 token_ = 0;
    std::optional<QString> lastSignature_;
};

} // namespace EditorUI
