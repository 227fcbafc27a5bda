// The Search tab's times on a git repository of 30,000 small files (300 folders of 100): from the
// search command to the first result in the tab's state and to the search's end, for a word in one
// file, a word in one file of every folder, and a word in none. Warm caches; medians of 5 runs.
// Usage: WorkspaceSearchBench [folder]   (the repository is made there when it does not exist yet,
// else in a temporary folder; needs git on PATH).
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "SidebarBenchSupport.h"

#include "EventLoopTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Kavrello;

namespace {

constexpr int folderCount = 300;
constexpr int filesPerFolder = 100;

using SidebarBench::area;
using SidebarBench::git;
using SidebarBench::write;

// About 30 lines of code-like text; module 50 of each folder holds "sharedmarker", and one file
// of the repository (folder 217, module 83) holds "uniquemarker".
QByteArray moduleText(int folder, int module)
{
    QByteArray text;
    text += "# module " + QByteArray::number(folder) + "/" + QByteArray::number(module) + "\n";
    for (int i = 0; i < 14; ++i) {
        text += "def compute_" + QByteArray::number(i) + "(value):\n";
        text += "    return value * " + QByteArray::number(i + module) + "\n";
    }
    if (module == 50)
        text += "sharedmarker = True\n";
    if (folder == 217 && module == 83)
        text += "uniquemarker = True\n";
    return text;
}

bool makeRepository(const QString& folder)
{
    if (QFileInfo::exists(folder + QStringLiteral("/.git")))
        return true;
    for (int d = 0; d < folderCount; ++d)
        for (int f = 0; f < filesPerFolder; ++f)
            write(QStringLiteral("%1/pkg%2/mod%3.py").arg(folder).arg(d, 3, 10, QLatin1Char('0')).arg(f, 3, 10, QLatin1Char('0')), moduleText(d, f));
    return git(folder, { QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main") })
        && git(folder, { QStringLiteral("add"), QStringLiteral(".") }) && git(folder, { QStringLiteral("commit"), QStringLiteral("-qm"), QStringLiteral("base") });
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QTemporaryDir sandbox;
    const QString folder = argc > 1 ? QDir::cleanPath(QString::fromLocal8Bit(argv[1])) : sandbox.filePath(QStringLiteral("repo"));
    if (!makeRepository(folder)) {
        std::printf("git set-up failed\n");
        return 1;
    }

    KavrelloWorkspacePanelModel::Options options;
    options.rootsUpdateDebounceMilliseconds = 0;
    auto model = std::make_shared<KavrelloWorkspacePanelModel>(options);
    model->scheduleRootsUpdate(area(folder));
    WorkspacePanel::SearchPanelStore& store = model->searchStore();
    int finished = 0;
    QObject::connect(model.get(), &KavrelloWorkspacePanelModel::searchFinished, [&] { ++finished; });

    struct Query {
        const char* text;
        const char* what;
    };
    for (const Query& query : { Query { "uniquemarker", "a word in 1 file" }, Query { "sharedmarker", "a word in 300 files" },
             Query { "absentmarker", "a word in no file" } }) {
        std::vector<double> first, last;
        qsizetype found = 0;
        for (int run = 0; run < 6; ++run) {
            WorkspacePanelDomain::SearchPanelState state;
            state.query.text = QString::fromLatin1(query.text);
            store.setState(state);
            double firstAt = -1;
            QElapsedTimer timer;
            const QMetaObject::Connection watching = QObject::connect(&store, &WorkspacePanel::SearchPanelStore::stateChanged, [&] {
                if (firstAt < 0 && !store.state().results.isEmpty())
                    firstAt = double(timer.nsecsElapsed()) / 1e6;
            });
            const int before = finished;
            timer.start();
            (void)model->perform(WorkspacePanelDomain::WorkspacePanelCommand::Search { state.query });
            Testing::processEventsUntil([&] { return finished > before; }, 300000);
            const double lastAt = double(timer.nsecsElapsed()) / 1e6;
            QObject::disconnect(watching);
            found = store.state().results.size();
            // The first run fills the caches.
            if (run == 0)
                continue;
            if (firstAt >= 0)
                first.push_back(firstAt);
            last.push_back(lastAt);
        }
        std::printf("%-20s results %4lld | first result (ms, median of 5) %9.1f | search ended (ms) %9.1f\n", query.what,
            static_cast<long long>(found), median(first), median(last));
    }
    return 0;
}
