#pragma once

#include "Settings/SettingsStore.h"

#include <QByteArray>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace TerminalTest {

// Every suite of this executable runs with its own runtime, data and configuration folders, so
// the integration folder, scrollback snapshots and settings of the user are never touched.
class IsolatedFolders {
public:
    static IsolatedFolders& shared();

    QString runtime() const { return runtime_.path(); }
    QString data() const { return data_.path(); }

private:
    IsolatedFolders();
    QTemporaryDir runtime_;
    QTemporaryDir data_;
    QTemporaryDir config_;
};

// What a widget is asked to repaint, as the paints it receives (installed as its event filter).
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

// A settings store over a file of its own.
struct TemporarySettings {
    QTemporaryDir folder;
    Settings::SettingsStore store { folder.filePath(QStringLiteral("settings.json")) };
};

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString& path, const QByteArray& bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    return file.open(mode) && file.write(bytes) == bytes.size();
}

} // namespace TerminalTest
