/*
 * Builds, for the default language servers, the lists of requirements a project is measured
 * against, each rule tying a condition and a probe to a severity and a remedy. Nothing is checked
 * or run here: the lists are plain data put together by the small builders at the top. Apart from
 * extractedServerRequirements, the list functions keep a static local, filled on the first call
 * and handed out by reference. Order matters where rules in a list share an id, since the first
 * that applies wins, so the narrow rule stands before the general one. A missing server is
 * advisory where npx can start it and blocking elsewhere.
 */
#include "LSPDomain/LanguageServerReadinessCatalog.h"

#include <QDir>

namespace LSPDomain::LanguageServerReadinessCatalog {

namespace {

using Condition = LanguageServerReadinessCondition;
using Probe = LanguageServerReadinessProbe;
using Remediation = LanguageServerRemediation;
using Severity = LanguageServerReadinessSeverity;

// The user's own npm prefix, spelled out: npm does not expand "~".
QString userPrefix() { return QDir::homePath() + QStringLiteral("/.local"); }

// Leaves skipIf empty, so a step built here has no condition under which it is skipped. Arguments
// are given one per list entry, not as one command string.
LanguageServerRemediationStep step(QString executable, QStringList arguments)
{
    return { std::nullopt, std::move(executable), std::move(arguments) };
}

// Puts the fixed npm options before the packages. With { "pyright" } and the home folder /home/me,
// the step is npm install -g --prefix /home/me/.local pyright. Inside the static lists the home
// folder is read once, when the list is first built.
Remediation globalNpmInstall(QString title, QStringList packages)
{
    return Remediation::runCommands(std::move(title),
        { step("npm", QStringList { "install", "-g", "--prefix", userPrefix() } + packages) });
}

// Fills the struct by position, so the parameters have to follow its field order. The id, title
// and explanation are all strings, and swapping two of them would still compile.
LanguageServerReadinessRequirement requirement(QString id, QString title, QString explanation, Severity severity,
    Condition condition, Probe probe, std::optional<Remediation> remediation)
{
    return { std::move(id), std::move(title), std::move(explanation), severity, std::move(condition), std::move(probe),
        std::move(remediation) };
}

// Shared by every variant of the node-deps rule. As a namespace-scope constant it is initialized
// with this file's other globals, so the TypeScript list must not be requested from another file's
// static initializer, which could run earlier.
const QString nodeDepsTitle = QStringLiteral("Dependencies are not installed");
const QString nodeDepsExplanation = QStringLiteral(
    "This project has a package.json but no node_modules, so the language server cannot resolve imports or types.");

// Makes one variant of the node-deps rule for one package manager, recognised by its lock file.
// Passing Condition::always() as the lock file gives the variant that needs nothing but a
// package.json.
LanguageServerReadinessRequirement nodeDeps(Condition lockFile, const QString& tool)
{
    std::vector<Condition> conditions { Condition::rootContains("package.json") };
    // An always condition would add nothing to the conjunction, so it is left out.
    if (lockFile.kind != Condition::Kind::always)
        conditions.push_back(std::move(lockFile));
    // A single condition is used as it is and two are joined. For pnpm this gives
    // allOf(package.json, pnpm-lock.yaml), for npm just rootContains(package.json).
    Condition condition = conditions.size() == 1 ? conditions[0] : Condition::allOf(std::move(conditions));
    // The probe wants node_modules to have content, so an empty folder still counts as not
    // installed. The tool name serves twice: "yarn" gives the title "Run yarn install" and a step
    // that runs yarn with the argument install.
    return requirement("node-deps", nodeDepsTitle, nodeDepsExplanation, Severity::blocking, std::move(condition),
        Probe::directoryNonEmpty("node_modules"),
        Remediation::runCommands(QStringLiteral("Run %1 install").arg(tool), { step(tool, { "install" }) }));
}

// For servers this program has no command to install: the remedy is text to read, with no steps.
// The server argument lands in the middle of a sentence, so it can be a phrase such as "a Swift
// toolchain that provides sourcekit-lsp" as well as a bare name.
Remediation pathInstructions(const QString& title, const QString& server)
{
    return Remediation::instructions(title,
        QStringLiteral("Install %1 and make sure it is on your PATH (or in ~/.local/bin), then reopen the file.").arg(server));
}

} // namespace

// Returns the complete JSON text, without a newline after the closing brace. It is copied into the
// "tsconfig" remedy when the TypeScript list is first built.
QString tsconfigContents()
{
    return QStringLiteral("{\n"
                          "  \"compilerOptions\": {\n"
                          "    \"target\": \"ES2022\",\n"
                          "    \"module\": \"ESNext\",\n"
                          "    \"moduleResolution\": \"Bundler\",\n"
                          "    \"strict\": true,\n"
                          "    \"skipLibCheck\": true,\n"
                          "    \"noEmit\": true\n"
                          "  },\n"
                          "  \"include\": [\"**/*\"]\n"
                          "}");
}

// Matches the executable name exactly, so a full path or a different case gives no result. "bear"
// yields a sentence with sudo apt install bear, while "yarn" yields std::nullopt.
std::optional<QString> systemPackageInstruction(const QString& executable)
{
    // The clangd list dereferences the result for "clangd" without testing it, so that name has to
    // stay in this list.
    static const QStringList packaged { "npm", "cmake", "bear", "clangd" };
    if (!packaged.contains(executable))
        return std::nullopt;
    return QStringLiteral("Install it with `sudo apt install %1` first (it needs administrator rights, so Tolva cannot run it).")
        .arg(executable);
}

// Four node-deps rules and two server-binary rules share their ids here, so their order decides
// which one counts. Take a project with package.json and yarn.lock but no node_modules: the pnpm
// rule does not apply, the yarn rule does, and its remedy is yarn install. The npm rule would
// apply too, but comes later and is passed over. Moved to the front, it would win for every
// project that has a package.json.
const std::vector<LanguageServerReadinessRequirement>& typescriptLanguageServer()
{
    // The lambda lets the two server-binary rules share one title and still runs just once, when
    // the static is initialized. The first of them, for projects with a package.json, installs the
    // server as a dev dependency; the second catches every other folder and installs it globally
    // together with typescript. The typescript-package rule also asks for a tsconfig.json, so a
    // plain JavaScript project gets no advice to install TypeScript, and a jsconfig.json is enough
    // to meet the tsconfig rule.
    static const std::vector<LanguageServerReadinessRequirement> list = [] {
        const QString serverTitle = QStringLiteral("typescript-language-server is not installed");
        return std::vector<LanguageServerReadinessRequirement> {
            nodeDeps(Condition::rootContains("pnpm-lock.yaml"), "pnpm"),
            nodeDeps(Condition::rootContains("yarn.lock"), "yarn"),
            nodeDeps(Condition::anyOf({ Condition::rootContains("bun.lockb"), Condition::rootContains("bun.lock") }), "bun"),
            nodeDeps(Condition::always(), "npm"),
            requirement("typescript-package", "TypeScript is not installed in this project",
                "typescript-language-server works best with the project's own TypeScript version (node_modules/typescript).",
                Severity::advisory,
                Condition::allOf({ Condition::rootContains("package.json"), Condition::rootContains("tsconfig.json") }),
                Probe::directoryNonEmpty("node_modules/typescript"),
                Remediation::runCommands("Install TypeScript", { step("npm", { "install", "--save-dev", "typescript" }) })),
            requirement("tsconfig", "No tsconfig.json in this project",
                "Without a tsconfig.json the language server infers a default project: limited type checking and module resolution.",
                Severity::advisory, Condition::rootContains("package.json"),
                Probe::anyFileExists({ "tsconfig.json", "jsconfig.json" }),
                Remediation::createFile("Create tsconfig.json", "tsconfig.json", tsconfigContents())),
            requirement("server-binary", serverTitle,
                "The server currently starts through `npx --yes`, which is slow and needs network. Installing it in the project makes startup instant.",
                Severity::advisory, Condition::rootContains("package.json"), Probe::serverExecutableResolvable(),
                Remediation::runCommands("Install typescript-language-server",
                    { step("npm", { "install", "--save-dev", "typescript-language-server" }) })),
            requirement("server-binary", serverTitle,
                "The server currently starts through `npx --yes`, which is slow and needs network.", Severity::advisory,
                Condition::always(), Probe::serverExecutableResolvable(),
                globalNpmInstall("Install globally (npm)", { "typescript-language-server", "typescript" })),
        };
    }();
    return list;
}

// Returns a fresh list by value, because the title depends on the command:
// "vscode-css-language-server" gives "vscode-css-language-server is not installed". The remedy is
// the same for every command, since one npm package provides them all, so installing it for one
// server also serves the others.
std::vector<LanguageServerReadinessRequirement> extractedServerRequirements(const QString& command)
{
    return { requirement("server-binary", command + QStringLiteral(" is not installed"),
        "The server currently starts through `npx --yes`, which is slow and needs network. Installing vscode-langservers-extracted makes startup instant.",
        Severity::advisory, Condition::always(), Probe::serverExecutableResolvable(),
        globalNpmInstall("Install globally (npm)", { "vscode-langservers-extracted" })) };
}

// The toolchain rule applies everywhere and blocks; the other two are advice for a kind of
// project. They exclude each other, as swiftpm-build needs a Package.swift in the root and
// xcode-build-server needs it to be absent. A folder with both Package.swift and an .xcodeproj is
// therefore treated as a Swift package.
const std::vector<LanguageServerReadinessRequirement>& sourceKitLSP()
{
    // The placeholders {xcodeproj} and {scheme} in the last remedy must be kept exactly as
    // written, because they are filled in when the step is run.
    static const std::vector<LanguageServerReadinessRequirement> list {
        requirement("toolchain", "sourcekit-lsp was not found",
            "sourcekit-lsp ships with the Swift toolchain and was not found on PATH.", Severity::blocking,
            Condition::always(), Probe::serverExecutableResolvable(),
            pathInstructions("Install the Swift toolchain", "a Swift toolchain that provides sourcekit-lsp")),
        requirement("swiftpm-build", "Package has not been built",
            "sourcekit-lsp needs the package built (.build index) for cross-module completions, definitions and references.",
            Severity::advisory, Condition::rootContains("Package.swift"), Probe::directoryNonEmpty(".build"),
            Remediation::runCommand("Build package (swift build)", "swift", { "build" })),
        requirement("xcode-build-server", "No build server configured for this Xcode project",
            "sourcekit-lsp only sees the project's real build settings through a buildServer.json (xcode-build-server). Without it, results are limited to toolchain mode.",
            Severity::advisory,
            Condition::allOf({ Condition::anyOf({ Condition::rootContains("*.xcodeproj"), Condition::rootContains("*.xcworkspace") }),
                Condition::rootLacks("Package.swift") }),
            Probe::fileExists("buildServer.json"),
            Remediation::runCommands("Configure build server",
                { step("xcode-build-server", { "config", "-project", "{xcodeproj}", "-scheme", "{scheme}" }) })),
    };
    return list;
}

// The rule has no project condition, so it holds for any folder, and it stays advisory because npx
// can still start the server.
const std::vector<LanguageServerReadinessRequirement>& pyright()
{
    static const std::vector<LanguageServerReadinessRequirement> list { requirement("server-binary", "Pyright is not installed",
        "The server currently starts through `npx --yes`, which is slow and needs network. Installing Pyright makes startup instant.",
        Severity::advisory, Condition::always(), Probe::serverExecutableResolvable(),
        globalNpmInstall("Install Pyright", { "pyright" })) };
    return list;
}

// A missing clangd blocks, while a missing compilation database is only advice. The two
// compile-commands rules differ in their condition and remedy; a root with both CMakeLists.txt and
// Makefile gets the CMake one, as it comes first.
const std::vector<LanguageServerReadinessRequirement>& clangd()
{
    // The CMake remedy has two steps whose order matters: the first writes the database into
    // .tolva-build, the second links it into the root. The probe looks in the root and in build
    // but not in .tolva-build, so without the link the issue would still be reported after a
    // successful run. The link target is relative to the root, where the link itself lies, and -f
    // replaces an earlier one, so the remedy can be repeated.
    static const std::vector<LanguageServerReadinessRequirement> list = [] {
        const QString title = QStringLiteral("No compile_commands.json");
        const QString explanation = QStringLiteral(
            "Without a compilation database clangd guesses flags and include paths, so diagnostics and navigation are unreliable.");
        return std::vector<LanguageServerReadinessRequirement> {
            requirement("server-binary", "clangd is not installed", "clangd was not found on PATH.", Severity::blocking,
                Condition::always(), Probe::serverExecutableResolvable(),
                Remediation::instructions("Install clangd", *systemPackageInstruction("clangd"))),
            // clangd also finds the database in the root's "build" folder, where CMake writes it.
            requirement("compile-commands", title, explanation, Severity::advisory, Condition::rootContains("CMakeLists.txt"),
                Probe::anyFileExists({ "compile_commands.json", "build/compile_commands.json" }),
                Remediation::runCommands("Generate compile_commands.json",
                    { step("cmake", { "-S", ".", "-B", ".tolva-build", "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON" }),
                        step("/bin/ln", { "-sf", ".tolva-build/compile_commands.json", "compile_commands.json" }) })),
            requirement("compile-commands", title, explanation, Severity::advisory, Condition::rootContains("Makefile"),
                Probe::anyFileExists({ "compile_commands.json", "build/compile_commands.json" }),
                Remediation::runCommands("Generate with bear (runs make)", { step("bear", { "--", "make" }) })),
        };
    }();
    return list;
}

// Blocks like the other servers without an npx fallback, but its remedy is a command that can be
// run, since dotnet installs global tools for the current user.
const std::vector<LanguageServerReadinessRequirement>& csharpLS()
{
    static const std::vector<LanguageServerReadinessRequirement> list { requirement("server-binary", "csharp-ls is not installed",
        "csharp-ls runs as a .NET global tool and was not found on PATH (including ~/.dotnet/tools).", Severity::blocking,
        Condition::always(), Probe::serverExecutableResolvable(),
        Remediation::runCommands("Install csharp-ls", { step("dotnet", { "tool", "install", "--global", "csharp-ls" }) })) };
    return list;
}

// The remedy has no command to run, so the issue can only clear once the user has installed the
// server and a new probe finds it.
const std::vector<LanguageServerReadinessRequirement>& kotlinLanguageServer()
{
    static const std::vector<LanguageServerReadinessRequirement> list { requirement("server-binary",
        "kotlin-language-server is not installed", "kotlin-language-server was not found on PATH and has no automatic fallback.",
        Severity::blocking, Condition::always(), Probe::serverExecutableResolvable(),
        pathInstructions("Install kotlin-language-server", "kotlin-language-server")) };
    return list;
}

// Same shape as the Kotlin list: one blocking rule for any folder, with instructions as its
// remedy.
const std::vector<LanguageServerReadinessRequirement>& jdtls()
{
    static const std::vector<LanguageServerReadinessRequirement> list { requirement("server-binary", "jdtls is not installed",
        "The Eclipse JDT language server was not found on PATH and has no automatic fallback.", Severity::blocking,
        Condition::always(), Probe::serverExecutableResolvable(), pathInstructions("Install jdtls", "jdtls")) };
    return list;
}

// A single blocking rule with no project condition, so even a lone Markdown file in a bare folder
// depends on the executable being found.
const std::vector<LanguageServerReadinessRequirement>& marksman()
{
    static const std::vector<LanguageServerReadinessRequirement> list { requirement("server-binary", "marksman is not installed",
        "marksman was not found on PATH and has no automatic fallback.", Severity::blocking, Condition::always(),
        Probe::serverExecutableResolvable(), pathInstructions("Install marksman", "marksman")) };
    return list;
}

// Advisory, since npx can start the server meanwhile; the remedy installs it under the user's
// prefix so that later starts need no download.
const std::vector<LanguageServerReadinessRequirement>& bashLanguageServer()
{
    static const std::vector<LanguageServerReadinessRequirement> list { requirement("server-binary",
        "bash-language-server is not installed",
        "The server currently starts through `npx --yes`, which is slow and needs network. Installing it makes startup instant.",
        Severity::advisory, Condition::always(), Probe::serverExecutableResolvable(),
        globalNpmInstall("Install globally (npm)", { "bash-language-server" })) };
    return list;
}

} // namespace LSPDomain::LanguageServerReadinessCatalog
