/*
 * Checks the built-in table of language servers and the catalog of requirements that its entries
 * refer to. The registry maps an editor language to a server descriptor by taking the first match
 * in list order, so both order and content are compared. The catalog tests walk through the
 * remedies of the default descriptors to make sure that they suit a Linux user without
 * administrator rights, and then pin some counts and texts. A deliberate change to the table or
 * the catalog needs the matching numbers and strings here changed too.
 */
#include "LSPDomain/LanguageServerReadinessCatalog.h"
#include "LSPDomain/LanguageServerRegistry.h"

#include <QDir>

#include <gtest/gtest.h>

#include <thread>

using namespace LSPDomain;
using L = EditorDomain::EditorLanguageIdentifier;

TEST(LanguageServerRegistry, DefaultServersInOrderAndLookup)
{
    const auto& registry = LanguageServerRegistry::defaultRegistry();
    QStringList ids;
    for (const auto& descriptor : registry.descriptors)
        ids.append(descriptor.id);
    // The whole order is compared, since it decides which server wins if two claim the same
    // language.
    EXPECT_EQ(ids, (QStringList { "typescript", "json", "css", "html", "swift", "python", "clangd", "csharp", "kotlin", "java", "markdown", "shell" }));
    EXPECT_EQ(registry.descriptor(L::javascriptReact)->id, "typescript");
    EXPECT_EQ(registry.descriptor(L::c)->id, "clangd");
    EXPECT_EQ(registry.descriptor(L::cpp)->id, "clangd");
    EXPECT_EQ(registry.descriptor(L::markdown)->id, "markdown");
    // A language without a server yields an empty answer, which callers must test before reading
    // from it.
    EXPECT_FALSE(registry.descriptor(L::yaml));
    EXPECT_FALSE(registry.descriptor(L::plaintext));
    EXPECT_EQ(registry.descriptor(L::shell)->arguments, QStringList { "start" });
    EXPECT_EQ(registry.descriptor(L::typescript)->cwdPolicy, LanguageServerCWDPolicy::serverBinDirectory);
}

TEST(LanguageServerRegistry, FirstMatchWinsAndEqualityIsByValue)
{
    // Filled by position: the fourth value is the language list, so adding or moving a descriptor
    // field shifts the meaning of this line.
    LanguageServerDescriptor first { "a", "a", {}, { L::python }, {}, {}, {}, {}, {}, {}, true, {} };
    LanguageServerDescriptor second = first;
    second.id = "b";
    const LanguageServerRegistry registry { { first, second } };
    // Both entries claim Python; the single lookup stops at the first, while `descriptorsFor`
    // returns both.
    EXPECT_EQ(registry.descriptor(L::python)->id, "a");
    EXPECT_EQ(registry.descriptorsFor(L::python).size(), 2);

    LanguageServerDescriptor reordered = first;
    reordered.languages = { L::java, L::python };
    LanguageServerDescriptor other = first;
    other.languages = { L::python, L::java };
    // The order of languages does not count for equality, and equal values must also hash alike or
    // hashed containers would treat them as different keys.
    EXPECT_EQ(reordered, other);
    EXPECT_EQ(qHash(reordered), qHash(other));
    // Shows that the requirements take part in the comparison; this works only as long as that
    // catalog list is not empty.
    other.readinessRequirements = LanguageServerReadinessCatalog::marksman();
    EXPECT_NE(reordered, other);
}

TEST(LanguageServerRegistry, DefaultIsBuiltOnceAcrossThreads)
{
    // Sized beforehand so that each thread writes only its own slot and the vector does not grow
    // meanwhile; the slots are read after all threads have joined.
    std::vector<const LanguageServerRegistry*> seen(4);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&, i] { seen[i] = &LanguageServerRegistry::defaultRegistry(); });
    for (auto& t : threads)
        t.join();
    // Addresses are compared, not contents, so a second, equal registry would fail the test.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [&](auto* r) { return r == seen[0]; }));
}

TEST(LanguageServerReadinessCatalog, LinuxRemediesNeedNoAdministrator)
{
    const QString prefix = QDir::homePath() + "/.local";
    for (const auto& descriptor : LanguageServerRegistry::defaultDescriptors()) {
        for (const auto& requirement : descriptor.readinessRequirements) {
            if (!requirement.remediation)
                continue;
            const auto& remediation = *requirement.remediation;
            // A copy, because the command of a single-command remedy is stored outside the step
            // list and is added to it below, so that both forms pass through the same checks.
            std::vector<LanguageServerRemediationStep> steps = remediation.steps;
            if (remediation.kind == LanguageServerRemediation::Kind::runCommand)
                steps.push_back({ std::nullopt, remediation.executable, remediation.arguments });
            for (const auto& step : steps) {
                EXPECT_NE(step.executable, "brew") << descriptor.id.toStdString();
                EXPECT_NE(step.executable, "xcode-select") << descriptor.id.toStdString();
                // Global npm installs go to the user's own prefix, spelled out.
                if (step.executable == "npm" && step.arguments.contains("-g")) {
                    const auto at = step.arguments.indexOf("--prefix");
                    // Stops the test if the option is missing. If it is the last argument, `value`
                    // gives an empty string for the index past the end, and the comparison fails
                    // without reading out of range.
                    ASSERT_GE(at, 0) << descriptor.id.toStdString();
                    EXPECT_EQ(step.arguments.value(at + 1), prefix);
                }
            }
            EXPECT_FALSE(requirement.explanation.contains("xcrun")) << descriptor.id.toStdString();
        }
    }
    const auto& clangd = LanguageServerReadinessCatalog::clangd();
    // Asserted before indexing, as the lines below read the first entry.
    ASSERT_EQ(clangd.size(), 3u);
    // The command with sudo is shown as text for the user to carry out; it is not a command
    // remedy, which the program would run itself.
    EXPECT_EQ(clangd[0].remediation->kind, LanguageServerRemediation::Kind::instructions);
    EXPECT_TRUE(clangd[0].remediation->detail.contains("sudo apt install clangd"));
}

TEST(LanguageServerReadinessCatalog, ListsAndTexts)
{
    EXPECT_EQ(LanguageServerReadinessCatalog::typescriptLanguageServer().size(), 8u);
    EXPECT_EQ(LanguageServerReadinessCatalog::sourceKitLSP().size(), 3u);
    const auto extracted = LanguageServerReadinessCatalog::extractedServerRequirements("vscode-json-language-server");
    ASSERT_EQ(extracted.size(), 1u);
    // The title is built from the server name that was passed in.
    EXPECT_EQ(extracted[0].title, "vscode-json-language-server is not installed");
    EXPECT_EQ(extracted[0].severity, LanguageServerReadinessSeverity::advisory);
    const QByteArray tsconfig = LanguageServerReadinessCatalog::tsconfigContents().toUtf8();
    // Counted in UTF-8 bytes, with no newline at the end, so even a change of whitespace that
    // alters the length shows up here.
    EXPECT_EQ(tsconfig.size(), 201);
    EXPECT_FALSE(tsconfig.endsWith('\n'));
    EXPECT_EQ(*LanguageServerReadinessCatalog::systemPackageInstruction("cmake"),
        "Install it with `sudo apt install cmake` first (it needs administrator rights, so Tolva cannot run it).");
    // Not every tool has a system package instruction; an unknown one gives an empty answer
    // instead of a guessed command.
    EXPECT_FALSE(LanguageServerReadinessCatalog::systemPackageInstruction("pnpm"));
}
