// Figures for the left panel's tabs, printed as "name: value": one pane's activity changing among
// 20 workspaces of 4 panes, from the new inputs to the row drawn (offscreen platform).
#include "Kavrello/Sidebar/KavrelloWorkspaceTabsPanel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Kavrello;

// Builds the whole set of inputs once, lets the shown panel settle, then times runs that alter a
// single status in that set and hand all of it to the panel again.
int main(int argc, char** argv)
{
    // The platform plugin is picked while QApplication is constructed, so the variable has to be
    // set before that; a value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    KavrelloWorkspaceTabsPanel::Inputs inputs;
    for (int a = 0; a < 20; ++a) {
        KavrelloWorkspaceArea area;
        area.id = QUuid::createUuid();
        area.title = QStringLiteral("workspace %1").arg(a);
        std::optional<TerminalDomain::TerminalLayoutNode> root;
        for (int p = 0; p < 4; ++p) {
            const TerminalDomain::TerminalPaneID pane(QStringLiteral("pane-%1-%2").arg(a).arg(p));
            area.terminalLayout.panes.insert(pane, {});
            const auto leaf = TerminalDomain::TerminalLayoutNode::pane(pane);
            // The first pane is the root by itself and each later one wraps the tree so far, so
            // four panes nest to the left: split(split(split(0, 1), 2), 3).
            root = root ? TerminalDomain::TerminalLayoutNode::split(TerminalDomain::TerminalSplitAxis::vertical, *root, leaf) : leaf;
            TerminalProcessDomain::TerminalActivityDTO activity;
            activity.paneID = pane.rawValue;
            activity.workspaceAreaID = area.id;
            activity.title = QStringLiteral("claude %1").arg(p);
            activity.isAgent = p == 0;
            activity.folder = QStringLiteral("repo");
            activity.branch = QStringLiteral("feature/x");
            activity.additions = 12;
            activity.deletions = 3;
            activity.cwd = QUrl::fromLocalFile(QStringLiteral("/tmp/repo"));
            inputs.activitiesByArea[area.id].append(activity);
        }
        area.terminalLayout.root = root;
        inputs.areas.append(area);
    }
    inputs.activeAreaID = inputs.areas.first().id;
    KavrelloWorkspaceTabsPanel panel([](KavrelloCommand) {}, Qt::ControlModifier, {});
    panel.resize(280, 5000);
    panel.setInputs(inputs);
    panel.show();
    // These passes handle the events that showing the panel queues, which keeps the first layout
    // and paint out of the timed runs.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();

    // One pane of the tenth workspace goes between succeeded and failed.
    const QUuid changing = inputs.areas[10].id;
    std::vector<double> costs;
    for (int run = 0; run < 400; ++run) {
        // Even runs set failed and odd runs succeeded, so from the second run on the status always
        // differs from the one the panel last got.
        inputs.activitiesByArea[changing][2].status
            = run % 2 ? TerminalProcessDomain::ActivityStatus::succeeded : TerminalProcessDomain::ActivityStatus::failed;
        QElapsedTimer timer;
        timer.start();
        panel.setInputs(inputs);
        // The row's update is painted into the window's backing store here.
        QApplication::processEvents();
        costs.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    // Once sorted, the 400 costs are read by index: 200 for the median (the upper of the two
    // middle values) and 360 for the 90th percentile.
    std::sort(costs.begin(), costs.end());
    std::printf("one activity change among 20 x 4 panes, inputs to row drawn (ms, median of 400): %.3f\n", costs[costs.size() / 2]);
    std::printf("same, 90th percentile (ms): %.3f\n", costs[costs.size() * 9 / 10]);
    return 0;
}
