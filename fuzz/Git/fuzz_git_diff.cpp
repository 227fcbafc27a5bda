/*
 * Feeds three arbitrary texts to the diff parser and aborts when the parsed files break a
 * structural rule, which the fuzzer records as a crash. Each file is walked hunk by hunk and line
 * by line. Seen ids are kept per file and the last line numbers per hunk.
 */
#include <cstdint>
#include <cstdlib>

#include <QSet>

#include "GitInfrastructure/GitDiffParser.h"

using namespace GitDomain;

// The input holds the name-status, numstat and patch texts, parted by NUL bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> parts = bytes.split('\0');
    // value() gives an empty array past the end, so an input with fewer than two NULs still runs
    // with the later texts empty.
    const QString nameStatus = QString::fromUtf8(parts.value(0));
    const QString numstat = QString::fromUtf8(parts.value(1));
    const QString patch = QString::fromUtf8(parts.value(2));

    GitInfrastructure::GitDiffParser::largeFiles(numstat);
    for (const GitDiffFile& file : GitInfrastructure::GitDiffParser::parse(nameStatus, numstat, patch)) {
        if (file.isCollapsedLarge && !file.hunks.isEmpty())
            std::abort();
        QSet<QString> hunkIds, lineIds;
        for (const GitDiffHunk& hunk : file.hunks) {
            if (hunkIds.contains(hunk.id) || hunk.lines.size() != hunk.parsedLines.size())
                std::abort();
            hunkIds.insert(hunk.id);
            // Empty until a side shows its first number, so a hunk may start anywhere from 0 up. A
            // line without an old number leaves lastOld alone: 7, none, 8 passes, while 7, 9
            // aborts.
            std::optional<qint64> lastOld, lastNew;
            for (const GitDiffLine& line : hunk.parsedLines) {
                if (lineIds.contains(line.id))
                    std::abort();
                lineIds.insert(line.id);
                // Line numbers rise one by one on each side.
                if (line.oldLine) {
                    if ((lastOld && *line.oldLine != *lastOld + 1) || *line.oldLine < 0)
                        std::abort();
                    lastOld = line.oldLine;
                }
                if (line.newLine) {
                    if ((lastNew && *line.newLine != *lastNew + 1) || *line.newLine < 0)
                        std::abort();
                    lastNew = line.newLine;
                }
                if (line.kind == GitDiffLineKind::metadata && (line.oldLine || line.newLine))
                    std::abort();
            }
        }
    }
    return 0;
}
