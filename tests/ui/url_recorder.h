#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the browser: while it lives, every address of its scheme (https unless
// given) that the program opens is recorded here instead of leaving the machine.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    explicit UrlRecorder(QString scheme = QStringLiteral("https")) : scheme_(std::move(scheme))
    {
        QDesktopServices::setUrlHandler(scheme_, this, "openUrl");
    }
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(scheme_); }

    QList<QUrl> opened;

public slots:
    void openUrl(const QUrl &url) { opened.append(url); }

private:
    QString scheme_;
};
