#pragma once

#include "LSPDomain/LanguageServerReadinessRequirement.h"

namespace LSPDomain {

// The readiness requirements of the default servers, each list built once and then shared.
// Remedies install into the user's own prefix (~/.local, on the search path) so none needs
// administrator rights; what only the system's package manager can install is an instruction.
namespace LanguageServerReadinessCatalog {

const std::vector<LanguageServerReadinessRequirement>& typescriptLanguageServer();
std::vector<LanguageServerReadinessRequirement> extractedServerRequirements(const QString& command);
const std::vector<LanguageServerReadinessRequirement>& sourceKitLSP();
const std::vector<LanguageServerReadinessRequirement>& pyright();
const std::vector<LanguageServerReadinessRequirement>& clangd();
const std::vector<LanguageServerReadinessRequirement>& csharpLS();
const std::vector<LanguageServerReadinessRequirement>& kotlinLanguageServer();
const std::vector<LanguageServerReadinessRequirement>& jdtls();
const std::vector<LanguageServerReadinessRequirement>& marksman();
const std::vector<LanguageServerReadinessRequirement>& bashLanguageServer();

// The file the "tsconfig" remedy writes.
QString tsconfigContents();
// The sentence that tells how to install a tool only the system's package manager provides,
// or nothing for a tool without a known package.
std::optional<QString> systemPackageInstruction(const QString& executable);

} // namespace LanguageServerReadinessCatalog

} // namespace LSPDomain
