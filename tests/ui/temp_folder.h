#pragma once

// A folder of a test's own, removed with everything in it when the test ends.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TempFolder
{
public:
    bool isValid() const { return dir_.isValid(); }
    QString path() const { return dir_.path(); }
    QString path(const QString &name) const { return dir_.filePath(name); }
    QStringList files() const { return QDir(dir_.path()).entryList(QDir::Files); }

    // A file's bytes; a file that is not there reads as "<missing>".
    QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path(name)));
    }

private:
    QTemporaryDir dir_;
};
