#include "ui/face/Artwork.h"

#include "ui/face/MakerWebAddress.h"
#include "ui/face/Palette.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrl>

namespace {

// A bold sans-serif face no wider than maxWidth for text, whatever font the desktop
// substitutes for it.
QFont fittedFont(const QString &text, int pixelSize, int maxWidth, QFont::Weight weight)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(weight);
    font.setPixelSize(pixelSize);
    while (font.pixelSize() > 6 && QFontMetrics(font).horizontalAdvance(text) > maxWidth)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

// Echo rings around a sender at centre: quarter arcs opening to the upper right, the way a
// ping spreads, fading with distance, and one answering host on the outermost ring.
void drawSonar(QPainter &painter, QPointF centre, qreal step, int rings, const QColor &colour,
               qreal penWidth)
{
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(centre, step * 0.45, step * 0.45);

    painter.setBrush(Qt::NoBrush);
    for (int ring = 1; ring <= rings; ++ring) {
        QColor faded = colour;
        faded.setAlphaF(1.0 - 0.22 * (ring - 1));
        painter.setPen(QPen(faded, penWidth, Qt::SolidLine, Qt::RoundCap));
        const qreal radius = step * ring;
        painter.drawArc(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius),
                        -10 * 16, 110 * 16);
    }

    const qreal outer = step * rings;
    const QPointF host = centre + QPointF(outer * 0.5, -outer * 0.866);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::SkyBlue);
    painter.drawEllipse(host, step * 0.38, step * 0.38);
}

// The program's badge: a slate disc with the echo rings in white, drawn into a square.
void drawBadge(QPainter &painter, const QRectF &square)
{
    // Laid out on a disc of radius 42 and scaled to the square.
    const qreal scale = square.width() / 84;
    const QPointF centre = square.center();
    QRadialGradient disc(centre + QPointF(-14, -14) * scale, 56 * scale);
    disc.setColorAt(0, palette::SlateBlue.lighter(125));
    disc.setColorAt(1, palette::DeepSlate);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(centre, 42 * scale, 42 * scale);
    drawSonar(painter, centre + QPointF(-14, 16) * scale, 11 * scale, 3, Qt::white, 3.5 * scale);
}

} // namespace

void drawProgramIcon(QPainter &painter, qreal size)
{
    // A thin margin keeps the disc's edge from being cut by the pixel grid.
    const qreal margin = size / 64;
    drawBadge(painter, QRectF(margin, margin, size - 2 * margin, size - 2 * margin));
}

QImage programIconImage(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    drawProgramIcon(painter, size);
    return image;
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : ProgramIconSizes)
        icon.addPixmap(QPixmap::fromImage(programIconImage(size)));
    return icon;
}

QPixmap productLogo()
{
    QPixmap logo(275, 96);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);

    drawBadge(painter, QRectF(6, 6, 84, 84));

    // The name, with a quill-thin stroke under it, and what the program is.
    const QString name = QStringLiteral("Quillet");
    const QFont nameFont = fittedFont(name, 44, 160, QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(palette::DeepSlate);
    const int textLeft = 104;
    const int baseline = 52;
    painter.drawText(textLeft, baseline, name);

    const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(name);
    QPainterPath stroke;
    stroke.moveTo(textLeft, baseline + 10);
    stroke.cubicTo(textLeft + nameWidth * 0.4, baseline + 5, textLeft + nameWidth * 0.7,
                   baseline + 12, textLeft + nameWidth + 6, baseline + 6);
    painter.setPen(QPen(palette::SkyBlue, 3, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);

    const QString tagline = QStringLiteral("network ping utility");
    painter.setFont(fittedFont(tagline, 14, 275 - textLeft - 6, QFont::Normal));
    painter.setPen(palette::SlateBlue);
    painter.drawText(textLeft, baseline + 32, tagline);
    return logo;
}

QPixmap bannerPicture()
{
    QPixmap banner(361, 24);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient band(0, 0, banner.width(), 0);
    band.setColorAt(0, palette::SlateBlue);
    band.setColorAt(1, palette::DeepSlate);
    painter.fillRect(banner.rect(), band);

    drawSonar(painter, QPointF(8, 18), 4.5, 3, palette::SkyBlue, 1.6);

    const QString name = QStringLiteral("Quillet");
    const QFont nameFont = fittedFont(name, 14, 70, QFont::Bold);
    painter.setFont(nameFont);
    painter.setPen(Qt::white);
    const QRect textArea = banner.rect().adjusted(30, 0, -8, 0);
    painter.drawText(textArea, Qt::AlignLeft | Qt::AlignVCenter, name);

    // The host alone reads better at this height than the whole address.
    const QString host = QUrl(MakerWebAddress).host();
    const int hostRoom = textArea.width() - QFontMetrics(nameFont).horizontalAdvance(name) - 16;
    painter.setFont(fittedFont(host, 12, hostRoom, QFont::Normal));
    painter.setPen(palette::SkyBlue);
    painter.drawText(textArea, Qt::AlignRight | Qt::AlignVCenter, host);
    return banner;
}
