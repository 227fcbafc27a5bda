/*
 * Feeds a small string model pairs of row lists and compares the signals it sends with the ranges
 * expected for the change. The first list is shown before anything listens; then the spies and
 * Qt's model tester are attached and the second list is shown. The tester reports through Qt's
 * message log, so a message handler gathers its complaints in a shared list, which is emptied
 * before the loop and after every case.
 */
#include "WorkspacePanel/Views/WorkspacePanelListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace WorkspacePanel;

namespace {

// Rows "a1", "b1", ...: the letter is the row's identity, the rest its content.
struct LetterTraits {
    // "a1" and "a2" are the same row with different content, so going from one to the other is a
    // change, not a removal and an insertion. Both rows must be non-empty, as front() needs a
    // character.
    static bool same(const QString& a, const QString& b) { return a.front() == b.front(); }
    static bool equal(const QString& a, const QString& b) { return a == b; }
};

class LetterModel : public WorkspacePanelListModel<QString, LetterTraits> {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        return index.isValid() && role == Qt::DisplayRole ? QVariant(row(index.row())) : QVariant();
    }
    // Splitting an empty string would give one empty row rather than none, so it is turned into an
    // empty list first.
    void show(const QString& rows) { replaceRows(rows.isEmpty() ? QList<QString> {} : rows.split(u' ')); }
    QString shown() const
    {
        QStringList rows;
        for (int i = 0; i < rowCount(); ++i)
            rows << index(i).data().toString();
        return rows.join(u' ');
    }
};

// What the model tester found wrong, while a test runs.
QStringList testerFailures;

void recordTesterFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The category pointer may be null, so it is tested before it is compared.
    if (type != QtDebugMsg && context.category && QLatin1StringView(context.category) == QLatin1StringView("qt.modeltest"))
        testerFailures << message;
}

QString ranges(const QSignalSpy& spy)
{
    QStringList list;
    // Both row signals carry parent, first and last, hence arguments 1 and 2. dataChanged carries
    // two indexes instead and is unpacked in the test itself.
    for (const QList<QVariant>& signal : spy)
        list << QStringLiteral("%1-%2").arg(signal.at(1).toInt()).arg(signal.at(2).toInt());
    return list.join(u' ');
}

} // namespace

// Each change reaches a view as what it is: the stretch between the rows kept at both ends
// removed and inserted, kept rows whose content changed announced as changed, never a reset;
// and the model reads consistently at every signal (the tester checks each one).
TEST(WorkspacePanelListModel, FollowsRowsByDifference)
{
    struct Case {
        const char* before;
        const char* after;
        const char* removed;
        const char* inserted;
        const char* changed;
    };
    const Case cases[] = {
        { "", "a1 b1", "", "0-1", "" },
        { "a1 b1 c1", "a1 x1 y1 b1 c1", "", "1-2", "" },
        { "a1 x1 y1 b1 c1", "a1 b1 c1", "1-2", "", "" },
        { "a1 b1 c1 d1", "a1 x1 d1", "1-2", "1-1", "" },
        { "a1 b1 c1", "a2 b1 c2", "", "", "0-0 2-2" },
        { "a1 b1 c1 d1", "a2 b2 x1 d2", "2-2", "2-2", "0-1 3-3" },
        { "a1 b1", "", "0-1", "", "" },
        { "a1 b1", "a1 b1", "", "", "" },
    };
    testerFailures.clear();
    // The handler is global to the process. The checks in the loop are EXPECTs, which do not leave
    // the test, so the line that restores the previous handler is reached even when a case fails.
    const QtMessageHandler previous = qInstallMessageHandler(recordTesterFailure);
    for (const Case& c : cases) {
        LetterModel model;
        model.show(QString::fromLatin1(c.before));
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Reads between the removal and the insertion see the kept rows only.
        QStringList seenAfterRemoval;
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&] { seenAfterRemoval << model.shown(); });
        model.show(QString::fromLatin1(c.after));
        const std::string name = std::string(c.before) + " -> " + c.after;
        EXPECT_EQ(model.shown(), QString::fromLatin1(c.after)) << name;
        EXPECT_EQ(ranges(removed), QString::fromLatin1(c.removed)) << name;
        EXPECT_EQ(ranges(inserted), QString::fromLatin1(c.inserted)) << name;
        QStringList changedRanges;
        for (const QList<QVariant>& signal : changed)
            changedRanges << QStringLiteral("%1-%2").arg(signal.at(0).toModelIndex().row()).arg(signal.at(1).toModelIndex().row());
        EXPECT_EQ(changedRanges.join(u' '), QString::fromLatin1(c.changed)) << name;
        EXPECT_EQ(reset.count(), 0) << name;
        if (!seenAfterRemoval.isEmpty()) {
            // Rebuilds the expected rows from the old list: "a1 b1 c1 d1" with "1-2" removed
            // leaves "a1 d1". As the old content is used, rows that also change, such as a1 to a2,
            // must still read a1 at this signal.
            QStringList kept = QString::fromLatin1(c.before).split(u' ');
            const int first = ranges(removed).section(u'-', 0, 0).toInt();
            const int last = ranges(removed).section(u'-', 1, 1).toInt();
            kept.remove(first, last - first + 1);
            EXPECT_EQ(seenAfterRemoval.front(), kept.join(u' ')) << name;
        }
        EXPECT_TRUE(testerFailures.isEmpty()) << name << ": " << testerFailures.join(u'\n').toStdString();
        testerFailures.clear();
    }
    qInstallMessageHandler(previous);
}
