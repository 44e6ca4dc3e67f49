// Draws the two programs' icons into hicolor/<size>x<size>/apps/. The PNGs are kept in the
// repository; run this again only to change the pictures:
//   cmake --build build --target draw_icons && build/data/draw_icons data/icons
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// The workbench: a database drum of three discs with a quill.
void drawWorkbench(QPainter &p) {
    const QColor slate(71, 90, 124);
    p.setPen(QPen(slate.darker(140), 2.0));
    for (int i = 2; i >= 0; --i) {
        const qreal y = 78 + i * 46;
        p.setBrush(i % 2 ? slate.lighter(135) : slate);
        p.drawRect(QRectF(28, y + 22, 150, 46));
        p.drawEllipse(QRectF(28, y + 45, 150, 46));
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(29, y + 23, 148, 44));
        p.setPen(QPen(slate.darker(140), 2.0));
    }
    p.setBrush(slate.lighter(165));
    p.drawEllipse(QRectF(28, 77, 150, 46));
    QPainterPath quill;
    quill.moveTo(238, 12);
    quill.cubicTo(170, 40, 146, 110, 134, 196);
    quill.cubicTo(170, 136, 214, 88, 238, 12);
    p.setPen(QPen(QColor(128, 0, 0), 3.0));
    p.setBrush(QColor(240, 232, 210));
    p.drawPath(quill);
    p.setPen(QPen(QColor(128, 0, 0), 2.0));
    p.drawLine(QPointF(226, 34), QPointF(140, 180));
    p.setPen(QPen(QColor(40, 40, 40), 5.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(134, 196), QPointF(124, 236));
}

// The assistant: a white cylinder on the blue of its logo, with a magnifier for its search.
void drawAssistant(QPainter &p) {
    const QColor blue(29, 79, 124), paper(241, 244, 236);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
    p.setBrush(paper);
    p.drawRect(QRectF(44, 62, 132, 130));
    p.drawEllipse(QRectF(44, 166, 132, 52));
    p.drawEllipse(QRectF(44, 36, 132, 52));
    p.setBrush(blue);
    p.drawEllipse(QRectF(52, 46, 116, 32));
    p.setPen(QPen(blue, 6));
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(44, 92, 132, 52), 180 * 16, 180 * 16);
    p.drawArc(QRectF(44, 128, 132, 52), 180 * 16, 180 * 16);
    // the magnifier
    p.setPen(QPen(QColor(255, 196, 0), 14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(196, 196), QPointF(226, 226));
    p.setPen(QPen(QColor(255, 196, 0), 10));
    p.setBrush(QColor(255, 255, 255, 170));
    p.drawEllipse(QPointF(170, 170), 34, 34);
}

void save(const QString &root, const QString &name, void (*draw)(QPainter &)) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 256.0, size / 256.0);
        draw(p);
        p.end();
        const QString dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(root).arg(size);
        QDir().mkpath(dir);
        img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    save(root, QStringLiteral("quillmere"), drawWorkbench);
    save(root, QStringLiteral("sql"), drawAssistant);
    return 0;
}
