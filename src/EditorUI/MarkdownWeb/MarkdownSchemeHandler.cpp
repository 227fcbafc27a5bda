/*
 * Serves a custom URL scheme to Qt WebEngine from local files. The scheme has to be registered
 * before the application object is created; after that each request is resolved to a path, read
 * whole into memory and answered with its bytes, or failed with a matching error.
 */
#include "EditorUI/MarkdownWeb/MarkdownSchemeHandler.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace EditorUI {

MarkdownSchemeHandler::MarkdownSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) {}

void MarkdownSchemeHandler::registerScheme()
{
    // Local, so no web origin reaches it; allowed local access, so the page loads its own files.
    QWebEngineUrlScheme zirko(scheme);
    // Host syntax keeps the host as a part of its own, which the resolver needs to choose a
    // folder.
    zirko.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    zirko.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(zirko);
}

void MarkdownSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const std::optional<QString> path = resolver.resolve(job->requestUrl());
    if (!path) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly)) {
        job->fail(file.error() == QFileDevice::PermissionsError ? QWebEngineUrlRequestJob::RequestDenied : QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // A folder opens but does not read.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The job reads the buffer after this method has returned, so it lives on the heap with the
    // job as its parent and is freed along with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(bytes);
    buffer->open(QIODevice::ReadOnly);
    job->reply(MarkdownResourceResolver::contentType(*path), buffer);
}

} // namespace EditorUI
