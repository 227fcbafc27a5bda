/*
 * Gives tests a reference diff: the two texts are written to a temporary folder, git compares
 * them, and its output is parsed into hunks with line numbers on both sides. The constructor
 * writes the files once, and each call to document() or numstat() starts git anew on the same
 * paths. The folder belongs to the fixture, so the paths hold as long as the fixture lives.
 */
#pragma once

#include "ComparisonFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace EditorDomainTest {

// Runs git's own diff on two files written to a temporary folder and reads its unified output
// into a comparison document, the way a producer would.
class GitDiffFixture {
public:
    static bool gitAvailable() { return !QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty(); }

    // An absent text stands for a file that does not exist (a new or a deleted file).
    GitDiffFixture(std::optional<QByteArray> oldText, std::optional<QByteArray> newText) : oldText_(oldText), newText_(newText)
    {
        oldPath_ = write("old.txt", oldText);
        newPath_ = write("new.txt", newText);
    }

    // The context is the number of unchanged lines kept around a change. A value above the file
    // length yields a single hunk with the whole file.
    EditorComparisonDocument document(int context) const
    {
        return read(run({ QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"),
            QStringLiteral("-U%1").arg(context), oldPath_, newPath_ }));
    }

    // Added and removed lines as git counts them.
    std::pair<qint64, qint64> numstat() const
    {
        // The output has the form added, tab, removed, tab, path. For equal files it is empty, and
        // value() then supplies empty fields that convert to 0.
        const QByteArray out = run({ QStringLiteral("diff"), QStringLiteral("--no-index"), QStringLiteral("--numstat"), oldPath_, newPath_ });
        const QList<QByteArray> fields = out.split('\t');
        return { fields.value(0).toLongLong(), fields.value(1).toLongLong() };
    }

    // A file's lines as the projection shows them: without the final terminator.
    static QString projected(const std::optional<QByteArray>& text)
    {
        QString s = QString::fromUtf8(text.value_or(QByteArray()));
        // One terminator is dropped, not all trailing newlines: "a\n\n" becomes "a\n", which still
        // shows an empty last line.
        if (s.endsWith(u'\n'))
            s.chop(1);
        return s;
    }
    QString oldProjected() const { return projected(oldText_); }
    QString newProjected() const { return projected(newText_); }

private:
    QString write(const char* name, const std::optional<QByteArray>& text)
    {
        // Git treats this path as a missing side and reports the other file as new or deleted.
        if (!text)
            return QStringLiteral("/dev/null");
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The file is flushed and closed when it goes out of scope on return, so the text is on
        // disk before git reads it.
        file.write(*text);
        return path;
    }

    QByteArray run(const QStringList& arguments) const
    {
        QProcess git;
        // Only git's defaults: no user or system configuration may change the output.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        git.setProcessEnvironment(env);
        git.setWorkingDirectory(dir_.path());
        // The arguments go to git as a list without a shell, so a temporary path with spaces needs
        // no quoting.
        git.start(QStringLiteral("git"), arguments);
        EXPECT_TRUE(git.waitForFinished(30000));
        EXPECT_LE(git.exitCode(), 1) << git.readAllStandardError().toStdString(); // 1: the files differ
        return git.readAllStandardOutput();
    }

    static EditorComparisonDocument read(const QByteArray& output)
    {
        static const QRegularExpression hunkHeader(QStringLiteral(R"(^@@ -(\d+)(?:,(\d+))? \+(\d+)(?:,(\d+))? @@)"));
        std::vector<EditorComparisonHunk> hunks;
        qint64 oldLine = 0;
        qint64 newLine = 0;
        int id = 0;
        for (const QByteArray& raw : output.split('\n')) {
            const QString text = QString::fromUtf8(raw);
            if (const auto match = hunkHeader.match(text); match.hasMatch()) {
                oldLine = match.captured(1).toLongLong();
                newLine = match.captured(3).toLongLong();
                const qint64 oldCount = match.captured(2).isEmpty() ? 1 : match.captured(2).toLongLong();
                const qint64 newCount = match.captured(4).isEmpty() ? 1 : match.captured(4).toLongLong();
                auto hunk = hunkOf({}, text);
                // Ranges include their end, so an empty side ends one before its start: "-5,0"
                // gives { 5, 4 }. They are set before the counters are adjusted below and so keep
                // the numbers of the header. In this example the next old line then counts as 6.
                hunk.oldRange = { oldLine, oldLine + oldCount - 1 };
                hunk.newRange = { newLine, newLine + newCount - 1 };
                // A side with no lines starts one line before its first.
                if (oldCount == 0)
                    ++oldLine;
                if (newCount == 0)
                    ++newLine;
                hunks.push_back(std::move(hunk));
                continue;
            }
            // Skips the file headers before the first hunk, whose "---" and "+++" would otherwise
            // read as changed lines, and the empty piece after the last newline. An empty line of
            // the file still carries its marker and is not lost here.
            if (hunks.empty() || text.isEmpty())
                continue;
            // Taken afresh for each line, because adding a hunk may move the vector's elements.
            auto& lines = hunks.back().lines;
            const QString body = text.mid(1);
            // The counter runs on across hunks, so line ids are unique in the document.
            const QString lineID = QStringLiteral("%1").arg(++id);
            switch (text[0].unicode()) {
            case u' ':
                lines.push_back({ lineID, EditorComparisonLineKind::context, oldLine++, newLine++, body });
                break;
            case u'-':
                lines.push_back({ lineID, EditorComparisonLineKind::deletion, oldLine++, std::nullopt, body });
                break;
            case u'+':
                lines.push_back({ lineID, EditorComparisonLineKind::insertion, std::nullopt, newLine++, body });
                break;
            // Git's note about a missing final newline is no line of either file: it keeps its
            // full text and advances neither counter.
            case u'\\':
                lines.push_back({ lineID, EditorComparisonLineKind::metadata, std::nullopt, std::nullopt, text });
                break;
            default:
                break;
            }
        }
        return documentOf(std::move(hunks), QStringLiteral("fixture"));
    }

    QTemporaryDir dir_;
    std::optional<QByteArray> oldText_;
    std::optional<QByteArray> newText_;
    QString oldPath_;
    QString newPath_;
};

} // namespace EditorDomainTest
