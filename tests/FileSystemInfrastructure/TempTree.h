#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ostream>

// Readable failures: texts print as text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

// A temporary folder the tests fill with files and folders given by relative paths.
class TempTree {
public:
    TempTree() { EXPECT_TRUE(dir_.isValid()); }

    QString path() const { return QDir::cleanPath(dir_.path()); }
    QString path(const QString& relative) const { return path() + u'/' + relative; }

    // Writes a file, making its folders first.
    void write(const QString& relative, const QByteArray& bytes = {}) const
    {
        const QString full = path(relative);
        QDir().mkpath(full.left(full.lastIndexOf(u'/')));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << full.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void mkdir(const QString& relative) const { ASSERT_TRUE(QDir().mkpath(path(relative))); }
    QByteArray read(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& relative) const
    {
        struct stat status;
        return ::lstat(QFile::encodeName(path(relative)).constData(), &status) == 0;
    }

private:
    QTemporaryDir dir_;
};
