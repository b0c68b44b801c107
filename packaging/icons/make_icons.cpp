// Writes the program's icon in the hicolor theme layout, drawn by the same code as the
// windows' icon:
//   make_icons OUTDIR APP_ID
// gives OUTDIR/hicolor/scalable/apps/APP_ID.svg and OUTDIR/hicolor/NxN/apps/APP_ID.png.

#include "ui/face/Artwork.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

bool writeSvg(const QString &folder, const QString &appId)
{
    if (!QDir().mkpath(folder))
        return false;
    constexpr int Size = 256;
    QSvgGenerator svg;
    svg.setFileName(folder + u'/' + appId + QStringLiteral(".svg"));
    svg.setSize(QSize(Size, Size));
    svg.setViewBox(QRect(0, 0, Size, Size));
    svg.setTitle(QStringLiteral("Quillet"));
    svg.setDescription(QStringLiteral("Echo rings on a slate disc"));
    QPainter painter;
    if (!painter.begin(&svg))
        return false;
    drawProgramIcon(painter, Size);
    return painter.end();
}

bool writePng(const QString &folder, const QString &appId, int size)
{
    return QDir().mkpath(folder) &&
           programIconImage(size).save(folder + u'/' + appId + QStringLiteral(".png"));
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fputs("usage: make_icons OUTDIR APP_ID\n", stderr);
        return 2;
    }
    const QString theme = args[1] + QStringLiteral("/hicolor/");
    const QString &appId = args[2];
    bool written = writeSvg(theme + QStringLiteral("scalable/apps"), appId);
    for (const int size : ProgramIconSizes)
        written = written && writePng(theme + QStringLiteral("%1x%1/apps").arg(size), appId, size);
    if (!written)
        std::fputs("make_icons: cannot write the icons\n", stderr);
    return written ? 0 : 1;
}
