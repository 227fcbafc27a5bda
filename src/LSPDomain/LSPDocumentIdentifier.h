#pragma once

#include <QHash>
#include <QString>
#include <QUrl>

namespace LSPDomain {

// The document a request or notification is about; the URL goes on the wire as its absolute
// string.
struct LSPDocumentIdentifier {
    QUrl uri;
    QString languageID;
    bool operator==(const LSPDocumentIdentifier&) const = default;
};

inline size_t qHash(const LSPDocumentIdentifier& document, size_t seed = 0)
{
    return qHashMulti(seed, document.uri, document.languageID);
}

} // namespace LSPDomain
