/*
 * Turns two lists of lines into one numbered comparison. The common start and end are stripped
 * first, the lines between become integers, and a shortest edit script over those gives keep,
 * remove and add steps. Replaying prefix, steps and suffix in that order moves one counter per
 * side, and these counters supply both the line numbers and the texts. The hunk builder wraps the
 * same result with a header and ranges.
 */
#include "EditorDomain/EditorLineDiff.h"

#include <QHash>

#include <algorithm>

namespace EditorDomain {

namespace {

enum class Step { keep, remove, add };

// Myers' greedy walk over the middle, kept as one copy of the diagonals per distance to trace the
// path back; none when the distance passes the limit.
std::optional<std::vector<Step>> shortestScript(const std::vector<int>& a, const std::vector<int>& b, qint64 limit)
{
    const qint64 n = qint64(a.size());
    const qint64 m = qint64(b.size());
    // The distance can't exceed n + m, where everything is removed and added, so the limit matters
    // only for longer inputs. It also bounds the memory: at 500 there are at most 501 copies of
    // 1003 numbers.
    const qint64 max = std::min(n + m, limit);
    // Diagonal k is x - y and can be negative, so it is shifted to index the vector. The spare
    // slots cover k + 1 at the edges: with max 0 the first round reads index 2, the last of three.
    const qint64 offset = max + 1;
    std::vector<qint64> v(size_t(2 * max + 3), 0);
    std::vector<std::vector<qint64>> trace;
    for (qint64 d = 0; d <= max; ++d) {
        // Saved before the round writes, so trace[d] holds the furthest x values after d - 1
        // edits, which is what the way back needs.
        trace.push_back(v);
        for (qint64 k = -d; k <= d; k += 2) {
            // Takes the neighbour that reaches further: from k + 1 a new line is added and x
            // stays, from k - 1 an old line is removed and x grows. A round writes only diagonals
            // of its own parity and reads the other, so one vector is enough.
            qint64 x = (k == -d || (k != d && v[size_t(offset + k - 1)] < v[size_t(offset + k + 1)])) ? v[size_t(offset + k + 1)]
                                                                                                      : v[size_t(offset + k - 1)] + 1;
            qint64 y = x - k;
            while (x < n && y < m && a[size_t(x)] == b[size_t(y)]) {
                ++x;
                ++y;
            }
            v[size_t(offset + k)] = x;
            if (x >= n && y >= m) {
                // Back from the end, one distance at a time.
                std::vector<Step> steps;
                qint64 cx = n;
                qint64 cy = m;
                for (qint64 back = d; back > 0; --back) {
                    const std::vector<qint64>& previous = trace[size_t(back)];
                    const qint64 ck = cx - cy;
                    // Has to make the same choice as the forward walk, ties included, or the path
                    // would leave the saved values. For a = {0, 1} and b = {1, 2} the way back
                    // yields add, keep, remove, which reverses to remove, keep, add.
                    const bool down = ck == -back || (ck != back && previous[size_t(offset + ck - 1)] < previous[size_t(offset + ck + 1)]);
                    const qint64 pk = down ? ck + 1 : ck - 1;
                    const qint64 px = previous[size_t(offset + pk)];
                    const qint64 py = px - pk;
                    while (cx > (down ? px : px + 1) && cy > (down ? py + 1 : py)) {
                        steps.push_back(Step::keep);
                        --cx;
                        --cy;
                    }
                    steps.push_back(down ? Step::add : Step::remove);
                    cx = px;
                    cy = py;
                }
                // What is left is the matching run on diagonal 0 that was walked before the first
                // edit.
                while (cx > 0 && cy > 0) {
                    steps.push_back(Step::keep);
                    --cx;
                    --cy;
                }
                std::reverse(steps.begin(), steps.end());
                return steps;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::vector<EditorComparisonLine> EditorLineDiff::lines(const QStringList& oldLines, const QStringList& newLines)
{
    const qint64 n = oldLines.size();
    const qint64 m = newLines.size();
    qint64 prefix = 0;
    while (prefix < n && prefix < m && oldLines[prefix] == newLines[prefix])
        ++prefix;
    qint64 suffix = 0;
    // Stops at the prefix so that no line is counted twice: two equal lines against three of the
    // same give prefix 2, suffix 0 and one insertion.
    while (suffix < n - prefix && suffix < m - prefix && oldLines[n - 1 - suffix] == newLines[m - 1 - suffix])
        ++suffix;

    // Lines compared as numbers: equal texts, equal numbers.
    QHash<QString, int> ids;
    // Both calls share the map, so a text found on both sides gets the same number; a new text
    // takes the map's size before the insertion.
    const auto idsOf = [&ids](const QStringList& lines, qint64 from, qint64 to) {
        std::vector<int> result;
        result.reserve(size_t(to - from));
        for (qint64 i = from; i < to; ++i) {
            auto found = ids.constFind(lines[i]);
            if (found == ids.constEnd())
                found = ids.insert(lines[i], int(ids.size()));
            result.push_back(*found);
        }
        return result;
    };
    const std::vector<int> a = idsOf(oldLines, prefix, n - suffix);
    const std::vector<int> b = idsOf(newLines, prefix, m - suffix);
    std::optional<std::vector<Step>> middle = shortestScript(a, b, maxEditDistance);
    if (!middle) {
        // Uses up both middles just as a real script would, so the counters stand at the right
        // line when the suffix starts.
        middle.emplace(a.size(), Step::remove);
        middle->insert(middle->end(), b.size(), Step::add);
    }

    std::vector<EditorComparisonLine> result;
    result.reserve(size_t(prefix + suffix) + middle->size());
    qint64 oldLine = 0;
    qint64 newLine = 0;
    // The counters rise first, so they give numbers from 1 while the index is one less.
    const auto keep = [&] {
        ++oldLine;
        ++newLine;
        result.push_back({ {}, EditorComparisonLineKind::context, oldLine, newLine, newLines[newLine - 1] });
    };
    for (qint64 i = 0; i < prefix; ++i)
        keep();
    for (const Step step : *middle) {
        switch (step) {
        case Step::keep:
            keep();
            break;
        case Step::remove:
            ++oldLine;
            result.push_back({ {}, EditorComparisonLineKind::deletion, oldLine, std::nullopt, oldLines[oldLine - 1] });
            break;
        case Step::add:
            ++newLine;
            result.push_back({ {}, EditorComparisonLineKind::insertion, std::nullopt, newLine, newLines[newLine - 1] });
            break;
        }
    }
    for (qint64 i = 0; i < suffix; ++i)
        keep();
    // Ids follow the position in the finished list, so they are unique within it but shift when an
    // earlier line is added.
    for (size_t i = 0; i < result.size(); ++i)
        result[i].id = QStringLiteral("edited:%1").arg(i);
    return result;
}

EditorComparisonHunk EditorLineDiff::wholeFileHunk(const QStringList& oldLines, const QStringList& newLines)
{
    EditorComparisonHunk hunk;
    hunk.id = QStringLiteral("edited");
    hunk.header = QStringLiteral("@@ -1,%1 +1,%2 @@").arg(oldLines.size()).arg(newLines.size());
    hunk.lines = lines(oldLines, newLines);
    // An empty side gets 0 to 0, since 1 to 0 would put the end before the start.
    hunk.oldRange = oldLines.isEmpty() ? EditorLineRange { 0, 0 } : EditorLineRange { 1, oldLines.size() };
    hunk.newRange = newLines.isEmpty() ? EditorLineRange { 0, 0 } : EditorLineRange { 1, newLines.size() };
    return hunk;
}

} // namespace EditorDomain
