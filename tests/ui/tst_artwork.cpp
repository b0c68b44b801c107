#include "tests/ui/ui_test_main.h"
#include "ui/Artwork.h"

#include <QSet>
#include <QtTest>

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

    void bannerIsDrawnAtItsSize()
    {
        const QPixmap banner = bannerPicture();
        QCOMPARE(banner.size(), QSize(361, 24));
        QVERIFY(colourCount(banner) > 16);
    }
};

QUILLET_UI_TEST_MAIN(TestArtwork)
#include "tst_artwork.moc"
