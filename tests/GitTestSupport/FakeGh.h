/*
 * Puts a shell script called gh in a temporary folder and hands out options whose search path
 * starts there, so that code looking up gh by name runs the script. The mode passed to options
 * picks the reply, and recorded then reads back the folder and arguments of the latest run, since
 * each run overwrites the record.
 */
#pragma once

#include "GitInfrastructure/GitHubCLI.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

namespace GitTestSupport {

// A fake "gh" first on the search path: it writes down its arguments and working folder, then
// behaves as $FAKE_GH_MODE says (the network the real one needs is not there in tests).
struct FakeGh {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialized in the order they are declared.
    QTemporaryDir sandbox;
    QString bin = sandbox.path() + "/bin";
    QString record = sandbox.path() + "/record";

    FakeGh()
    {
        QDir().mkpath(bin);
        QFile script(bin + "/gh");
        script.open(QIODevice::WriteOnly);
        script.write(R"(#!/bin/sh
{ pwd -P; for a in "$@"; do printf '%s\n' "$a"; done; } > ")" + record.toUtf8() + R"("
case "$FAKE_GH_MODE" in
  empty) echo '[]' ;;
  duplicates) cat <<'JSON'
[{"number":7,"headRefName":"feature","baseRefName":"main","isDraft":false,"url":"https://github.com/o/r/pull/7","title":"First","author":{"login":"x"}},
 {"number":9,"headRefName":"feature","baseRefName":"develop","isDraft":true,"url":"https://github.com/o/r/pull/9","title":"Second"},
 {"number":3,"headRefName":"fix/a b","baseRefName":"main","isDraft":false,"url":"https://github.com/o/r/pull/3","title":"Fix"}]
JSON
  ;;
  missing-draft) echo '[{"number":1,"headRefName":"a","baseRefName":"main","isDraft":false,"url":"u","title":"t"},{"number":2,"headRefName":"b","baseRefName":"main","url":"u","title":"t"}]' ;;
  fail) echo 'To get started with GitHub CLI, please run:  gh auth login' >&2; exit 1 ;;
  slow) exec sleep 30 ;;
  *) echo 'not json' ;;
esac
)");
        // Without the execute permission the search path lookup would pass over this script.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    GitInfrastructure::GitHubCLI::Options options(const QString& mode, double timeout = 30) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", bin + ":" + environment.value("PATH"));
        environment.insert("FAKE_GH_MODE", mode);
        return {environment, timeout};
    }

    QStringList recorded() const
    {
        QFile file(record);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // The first entry is the working folder and the arguments follow. Empty arguments are
        // dropped along with the piece after the last line break, and an argument containing a
        // line break comes back as several entries.
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }
};

} // namespace GitTestSupport
