// The helpers that look at widgets, kept apart so that the tests of what has
// no widget link no widget library.
#include "TestHelpers.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

namespace testsupport {

QString saveScreenshot(QWidget* widget, const QString& name) {
    QString dir = QString::fromUtf8(qgetenv("LUMORA_SCREENS_DIR"));
    // Without the variable, the folder is relative to the current working directory.
    if (dir.isEmpty()) dir = QDir::current().filePath("screens");
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name + ".png");
    widget->grab().save(path, "PNG");
    return path;
}

QImage drawnOnScreen(QWidget* window) {
    QScreen* screen = window->screen();
    // A window on no screen gives a null image; the result is converted to RGB32 so pixels are
    // read in one format.
    return screen ? screen->grabWindow(window->winId()).toImage().convertToFormat(QImage::Format_RGB32)
                  : QImage();
}

void tap(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

int twiceInkCentre(QWidget* widget, QWidget* in) {
    QImage picture(widget->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Rendering onto a white fill makes anything drawn count as ink against a known background.
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    int first = -1, last = -1;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 200) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    if (first < 0) return -1;
    const int top = widget->mapTo(in, QPoint(0, 0)).y();
    // For example, with the widget's top at y 10 in `in` and ink on rows 3 to 7, the result is 20
    // + 3 + 7 = 30, a centre of 15.
    return 2 * top + first + last;
}

} // namespace testsupport
