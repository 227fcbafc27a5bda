#pragma once

#include "GitTestSupport/GitTestRepository.h"
#include "GitTestSupport/QtPrinting.h"

#include "EventLoopTestSupport.h"

#include "EditorDomain/EditorComparisonDocument.h"
#include "GitEditorIntegration/GitDiffComparisonAdapter.h"
#include "FileSystemInfrastructure/OrderedFileWriter.h"
#include "GitInfrastructure/LocalGitService.h"

#include <gtest/gtest.h>

#include <QFile>

namespace DiffTesting {

inline QByteArray numbered(int from, int to, const QByteArray& prefix = "line ")
{
    QByteArray text;
    for (int i = from; i <= to; ++i)
        text += prefix + QByteArray::number(i) + "\n";
    return text;
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// A repository whose working tree changes a 60-line file in two places far apart (so the
// projection folds three unchanged stretches), with a binary file and an untouched one.
struct ChangedRepository {
    GitTestSupport::GitTestRepository repository;
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };

    ChangedRepository()
    {
        repository.write("edited.txt", numbered(1, 60));
        repository.write("picture.bin", QByteArray("\x00\x01\x02", 3));
        repository.commitAll("base");
        QByteArray working = numbered(1, 60);
        working.replace("line 20\n", "line twenty\n");
        working.replace("line 45\n", "");
        repository.write("edited.txt", working);
        repository.write("picture.bin", QByteArray("\x00\x03\x02", 3));
    }

    // The working tree's changes against HEAD, as the window builds them.
    std::vector<EditorDomain::EditorComparisonDocument> documents()
    {
        const auto scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
        const auto snapshot = service.diff(scope).result();
        EXPECT_TRUE(snapshot.has_value());
        return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot.value_or(GitDomain::GitDiffSnapshot {}), scope,
            std::nullopt, std::nullopt, repository.url());
    }

    EditorDomain::EditorComparisonDocument document(const QString& path)
    {
        for (auto& document : documents()) {
            if (document.right.documentID && document.right.documentID->rawValue.endsWith(path))
                return document;
        }
        ADD_FAILURE() << "no comparison for " << path.toStdString();
        return {};
    }
};

// Three changed text files: a.txt (30 lines, one change), b.txt (40 lines, changes far apart,
// with "foo" in three cases), and c.txt, new.
struct ThreeFiles {
    GitTestSupport::GitTestRepository repository;
    GitInfrastructure::LocalGitService service { repository.url(), { std::nullopt, repository.environment() } };

    ThreeFiles()
    {
        repository.write("a.txt", numbered(1, 30, "alpha "));
        repository.write("b.txt", numbered(1, 40, "beta "));
        repository.commitAll("base");
        QByteArray a = numbered(1, 30, "alpha ");
        a.replace("alpha 15\n", "alpha fifteen\n");
        repository.write("a.txt", a);
        QByteArray b = numbered(1, 40, "beta ");
        b.replace("beta 5\n", "beta foo Foo\n");
        b.replace("beta 35\n", "beta FOO\n");
        repository.write("b.txt", b);
        repository.write("c.txt", "aaaa\n");
        repository.git({ "add", "-N", "c.txt" });
    }
    // An edit's write back, still on its way when the review went, lands before the repository goes.
    ~ThreeFiles() { FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle(); }

    std::vector<EditorDomain::EditorComparisonDocument> documents()
    {
        const auto scope = GitDomain::GitDiffScope::workingTree(QStringLiteral("HEAD"));
        const auto snapshot = service.diff(scope).result();
        EXPECT_TRUE(snapshot.has_value());
        return GitEditorIntegration::GitDiffComparisonAdapter::comparisonDocuments(snapshot.value_or(GitDomain::GitDiffSnapshot {}), scope,
            std::nullopt, std::nullopt, repository.url());
    }
};

} // namespace DiffTesting
