// Editors found by their desktop entries or on PATH, and opened with the folder as one argument
// with no shell between: a script standing in for the editor records what it was given.
#include "Platform/ExternalEditor.h"

#include "EventLoopTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Platform::ExternalEditor;

void writeEditorFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner);
}

TEST(ExternalEditor, ExecValuesSplitIntoArgumentsWithoutFieldCodes)
{
    const struct {
        const char* exec;
        QStringList arguments;
    } cases[] = {
        { "/usr/share/code/code --unity-launch %F", { "/usr/share/code/code", "--unity-launch" } },
        { R"("/opt/My Editor/bin/ed" --new-window %U)", { "/opt/My Editor/bin/ed", "--new-window" } },
        { R"(ed "a \"quoted\" word" 100%%)", { "ed", R"(a "quoted" word)", "100%" } },
        { R"(ed "unbalanced)", {} },
    };
    for (const auto& each : cases)
        EXPECT_EQ(ExternalEditor::execArguments(QString::fromUtf8(each.exec)), each.arguments) << each.exec;
}

TEST(ExternalEditor, FindsDesktopEntriesThenPathAndOpensTheFolderAsOneArgument)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString record = home.filePath("arguments");
    const QString script = home.filePath("fake-code");
    // Written aside and moved into place, so the record appears whole.
    writeEditorFile(script,
        "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + record.toUtf8() + ".part\"\nmv \"" + record.toUtf8() + ".part\" \""
            + record.toUtf8() + "\"\n",
        true);
    ASSERT_TRUE(QDir(home.path()).mkpath("data/applications"));
    writeEditorFile(home.filePath("data/applications/code.desktop"),
        "[Desktop Entry]\nName=Visual Studio Code\nExec=\"" + script.toUtf8() + "\" --reuse %F\nIcon=vscode\n[Desktop Action new]\nExec=other\n");
    // Zed only on PATH; Cursor nowhere.
    ASSERT_TRUE(QDir(home.path()).mkpath("bin"));
    writeEditorFile(home.filePath("bin/zeditor"), "#!/bin/sh\n", true);

    const QList<ExternalEditor> editors = ExternalEditor::installedEditors({ home.filePath("data") }, home.filePath("bin"));
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(editors[0].id, "vscode");
    EXPECT_EQ(editors[0].command, (QStringList { script, "--reuse" }));
    EXPECT_EQ(editors[0].iconName, "vscode");
    EXPECT_EQ(editors[1].id, "zed");
    EXPECT_EQ(editors[1].command, QStringList { home.filePath("bin/zeditor") });

    // A folder whose name a shell would split or read as an option arrives whole and absolute.
    const QString folder = home.filePath("-n $(touch pwned); two words");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(editors[0].open(folder));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return QFile::exists(record); }));
    QFile recorded(record);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(recorded.readAll()), "--reuse\n" + folder + "\n");
    EXPECT_FALSE(QFile::exists(home.filePath("pwned")));
}

} // namespace
