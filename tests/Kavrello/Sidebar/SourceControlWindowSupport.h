#pragma once

// tolva's window with its shell in a repository and the right panel's Source Control tab shown:
// rows found and clicked through the X server, as a user does.
#include "../MainWindowFixture.h"

#include "GitTestSupport/GitTestRepository.h"
#include "Kavrello/SidebarModel/KavrelloWorkspacePanelModel.h"
#include "Kavrello/Sidebar/KavrelloWorkspacePanelHost.h"
#include "Kavrello/Window/KavrelloShellView.h"

#include "WorkspacePanel/Views/GitResourceRowView.h"

#include <QAbstractItemView>
#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Kavrello::Testing {

class SourceControlWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(untilWithTimers([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
        ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::number(window->winId()) }));
    }
    bool key(const char* chord) const { return tool({ QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QString::fromLatin1(chord) }); }
    bool type(const QString& text) const { return tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), text }); }
    // A click where the user looks: one press and release at a point of a widget.
    bool clickAt(const QWidget* widget, QPoint local) const
    {
        const QPoint global = widget->mapToGlobal(local);
        return tool({ QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    // The window runs a shell script of the test's in place of git, made in `folder`; the script
    // finds the real git in "$git".
    static void useGitWrapper(KavrelloApplication::Options& options, const QTemporaryDir& folder, const QString& body)
    {
        const QString git = QStandardPaths::findExecutable(QStringLiteral("git"));
        ASSERT_FALSE(git.isEmpty());
        ASSERT_TRUE(folder.isValid());
        const QString wrapper = folder.filePath(QStringLiteral("git"));
        QFile script(wrapper);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ngit='%1'\n").arg(git).toUtf8() + body.toUtf8());
        script.close();
        ASSERT_TRUE(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        options.gitExecutable = wrapper;
    }
    KavrelloWorkspacePanelModel& panelModel() const { return *window->rootView().context().workspacePanelModel(); }
    KavrelloWorkspacePanelHost& panelHost() const { return *window->rootView().shellView().rightPanel(); }
    // The window's shell goes into the folder, which becomes the right panel's root.
    void enter(const GitTestSupport::GitTestRepository& repository) const
    {
        useGitIdentityOf(repository);
        ASSERT_TRUE(type(QStringLiteral("cd '%1'; printf '\\033]7;file://%s%s\\007' \"$HOSTNAME\" \"$PWD\"; clear").arg(repository.path())));
        ASSERT_TRUE(key("Return"));
        ASSERT_TRUE(untilWithTimers([&] { return panelModel().rootsSignature() == repository.path(); }));
    }
    // The right panel, shown with the tab's button clicked.
    void showTab(WorkspacePanelDomain::WorkspacePanelTab tab) const
    {
        if (!panelHost().isVisible()) {
            ASSERT_TRUE(key("ctrl+alt+shift+e"));
            ASSERT_TRUE(untilWithTimers([&] { return panelHost().isVisible(); }));
        }
        ASSERT_TRUE(click(panelHost().tabButton(tab)));
        ASSERT_TRUE(untilWithTimers([&] { return panelModel().selectedTab() == tab; }));
    }
    // The Source Control tab, shown with the repository's changes listed.
    void showSourceControl(int changes) const
    {
        ASSERT_NO_FATAL_FAILURE(showTab(WorkspacePanelDomain::WorkspacePanelTab::sourceControl));
        ASSERT_TRUE(untilWithTimers([&] {
            const auto& snapshot = panelModel().gitStore().state().snapshot;
            return snapshot && snapshot->resources.size() == changes;
        }));
    }
    QAbstractItemView* changeList() const { return panelHost().findChild<QAbstractItemView*>(QStringLiteral("rightPanel.sourceControl.list")); }
    // The centre of the Source Control row that shows the path, on the screen, scrolled into view.
    std::optional<QPoint> changeRow(const QString& path) const
    {
        QAbstractItemView* list = changeList();
        for (int row = 0; list && row < list->model()->rowCount(); ++row) {
            const QModelIndex index = list->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() != path)
                continue;
            list->scrollTo(index);
            if (!processEventsUntil([&] { return list->viewport()->rect().contains(list->visualRect(index).center()); }))
                return std::nullopt;
            return list->viewport()->mapToGlobal(list->visualRect(index).center());
        }
        return std::nullopt;
    }
    // A click on the Source Control row that shows the path: its review.
    bool clickChange(const QString& path) const
    {
        const auto at = changeRow(path);
        return at && tool({ QStringLiteral("mousemove"), QString::number(at->x()), QString::number(at->y()) })
            && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    // A click on the box at the start of the row: stages or unstages the file.
    bool clickCheckBox(const QString& path) const
    {
        const auto at = changeRow(path);
        if (!at)
            return false;
        QAbstractItemView* list = changeList();
        const QRect cell = list->visualRect(list->indexAt(list->viewport()->mapFromGlobal(*at)));
        const QPoint box = list->viewport()->mapToGlobal(WorkspacePanel::GitResourceRowView::checkBox(cell).center());
        return tool({ QStringLiteral("mousemove"), QString::number(box.x()), QString::number(box.y()) }) && tool({ QStringLiteral("click"), QStringLiteral("1") });
    }
    // The text of the Source Control tab's status line, as shown; empty when none is.
    QString shownStatus() const
    {
        for (auto* label : panelHost().findChildren<QLabel*>()) {
            if (label->isVisible() && (label->objectName() == QStringLiteral("rightPanel.sourceControl.status")
                || label->objectName() == QStringLiteral("rightPanel.sourceControl.repositoryStatus")))
                return label->text();
        }
        return {};
    }
    // A double click on it: the file's own diff.
    bool doubleClickChange(const QString& path) const
    {
        const auto at = changeRow(path);
        return at && doubleClick(*at);
    }
};

} // namespace Kavrello::Testing
