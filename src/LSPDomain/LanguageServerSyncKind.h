#pragma once

namespace LSPDomain {

// How the server wants document changes.
enum class LanguageServerSyncKind { none, full, incremental };

} // namespace LSPDomain
