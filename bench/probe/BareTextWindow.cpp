// The least a Qt program does to show a page of text: a window drawing, in
// its paint, what page 1 of the viewer's sample document holds (its text
// "P1" in 24-point Arial in its box, the black square) on a white A4 page at
// 96 dpi. Unlike the image window it sets up the fonts and lays out a text,
// as every program that shows text does: the honest floor of the viewer's
// start.
#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QWidget>

namespace {

// Millimetres at 96 dpi.
int Px(double mm) { return int(mm * 96 / 25.4 + 0.5); }

class Page : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::gray);
        p.fillRect(0, 0, 794, 1123, Qt::white);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(24);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRect(Px(20), Px(20), Px(100), Px(25)), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("P1"));
        p.fillRect(Px(20), Px(60), Px(20), Px(20), Qt::black);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Page page;
    page.resize(800, 900);
    page.show();
    return QApplication::exec();
}
