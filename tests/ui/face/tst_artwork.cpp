#include "tests/ui/ui_test_main.h"
#include "ui/face/Artwork.h"
#include "ui/face/Identity.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

// A drawing that went wrong tends to leave the picture in one colour.
int colourCount(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

// Where the build puts the icon files as the package installs them (share/icons/hicolor);
// empty where the build makes no package.
QString iconTheme()
{
#ifdef QUILLET_ICON_THEME
    return QStringLiteral(QUILLET_ICON_THEME);
#else
    return {};
#endif
}

// The installed picture files of the icon: each size in pixels with its file.
QMap<int, QString> installedIconFiles()
{
    QMap<int, QString> files;
    if (iconTheme().isEmpty())
        return files;
    const QDir theme(iconTheme());
    const QString file = QStringLiteral("/apps/" QUILLET_APP_ID ".png");
    const QRegularExpression square(QStringLiteral("^(\\d+)x\\1$"));
    for (const QString &folder : theme.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch size = square.match(folder);
        if (size.hasMatch() && QFile::exists(theme.filePath(folder + file)))
            files.insert(size.captured(1).toInt(), theme.filePath(folder + file));
    }
    return files;
}

QImage straightColours(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class TestArtwork : public QObject
{
    Q_OBJECT

private slots:
    void logoIsDrawnAtItsSize()
    {
        const QPixmap logo = productLogo();
        QCOMPARE(logo.size(), QSize(275, 96));
        QVERIFY(colourCount(logo) > 16);
    }

    // What desktops look for: a scalable icon, and pictures for menus and task bars (16,
    // 32, 48) and for software centres (64 at least, 128).
    void theInstalledIconServesMenusTaskBarsAndSoftwareCentres()
    {
        const QMap<int, QString> files = installedIconFiles();
        if (files.isEmpty())
            QSKIP("this build makes no package, so it installs no icon");
        for (const int size : {16, 32, 48, 64, 128})
            QVERIFY2(files.contains(size), qPrintable(QString::number(size)));
        QVERIFY(
            QFile::exists(iconTheme() + QStringLiteral("/scalable/apps/" QUILLET_APP_ID ".svg")));
        // The windows carry the icon at the same sizes as the files.
        QList<int> windowSizes;
        for (const QSize size : applicationIcon().availableSizes())
            windowSizes << size.width();
        std::sort(windowSizes.begin(), windowSizes.end());
        QCOMPARE(windowSizes, files.keys());
    }

    void iconIsDrawnAtEveryInstalledSize_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("file");
        const QMap<int, QString> files = installedIconFiles();
        if (files.isEmpty())
            QSKIP("this build makes no package, so it installs no icon");
        for (auto file = files.begin(); file != files.end(); ++file)
            QTest::addRow("%dx%d", file.key(), file.key()) << file.key() << file.value();
    }

    // The icon of the menu entry and the task bar: a disc on a transparent ground, the same
    // picture in the installed file and on the windows.
    void iconIsDrawnAtEveryInstalledSize()
    {
        QFETCH(int, size);
        QFETCH(QString, file);
        const QImage installed(file);
        QCOMPARE(installed.size(), QSize(size, size));
        QCOMPARE(qAlpha(installed.pixel(0, 0)), 0);
        QCOMPARE(qAlpha(installed.pixel(size / 2, size / 2)), 255);
        QVERIFY(colourCount(QPixmap::fromImage(installed)) > 8);
        const QImage onWindows = applicationIcon().pixmap(size).toImage();
        QCOMPARE(straightColours(onWindows), straightColours(installed));
    }

    void bannerIsDrawnAtItsSize()
    {
        const QPixmap banner = bannerPicture();
        QCOMPARE(banner.size(), QSize(361, 24));
        QVERIFY(colourCount(banner) > 16);
    }
};

QUILLET_UI_TEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
