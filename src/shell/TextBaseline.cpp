/*
 * Measures how far a label's text sits below the text of a line edit with no frame. It renders
 * both black on white and compares the first inked row of each, and keeps each result in a
 * process-wide hash.
 */
#include "TextBaseline.h"

#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

namespace shell {

namespace {
constexpr int kWidth = 400;

// The first row of the picture that holds any of the text's ink; -1 for none.
int firstInkRow(const QImage& picture) {
    // Ink is any pixel with a grey value below 128.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) return y;
    return -1;
}

int inkTop(QWidget& drawn) {
    QImage picture(drawn.size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    drawn.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return firstInkRow(picture);
}
} // namespace

int labelBaselineDrop(const QFont& font, const QString& text, int labelHeight, int fieldHeight) {
    if (text.trimmed().isEmpty() || labelHeight <= 0 || fieldHeight <= 0) return 0;
    static QHash<QString, int> known;
    const QString key =
        QStringLiteral("%1|%2|%3|%4").arg(font.key()).arg(labelHeight).arg(fieldHeight).arg(text);
    if (auto it = known.constFind(key); it != known.constEnd()) return *it;

    // Plain Qt widgets draw the text as the application's label and field do.
    QPalette ink;
    ink.setColor(QPalette::WindowText, Qt::black);
    ink.setColor(QPalette::Text, Qt::black);
    ink.setColor(QPalette::Base, Qt::white);
    ink.setColor(QPalette::Window, Qt::white);
    QLabel label;
    label.setPalette(ink);
    label.setFont(font);
    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label.setText(text);
    label.resize(kWidth, labelHeight);
    QLineEdit field;
    // Without a frame, no border line is drawn that firstInkRow could take for the top of the
    // text.
    field.setFrame(false);
    field.setPalette(ink);
    field.setFont(font);
    field.setText(text);
    field.setCursorPosition(0);
    field.resize(kWidth, fieldHeight);
    const int labelTop = inkTop(label);
    const int fieldTop = inkTop(field);
    const int labelOffset = (fieldHeight - labelHeight) / 2;
    // The label's row is first moved into the field's coordinates. A field 40 high and a label 30
    // high give an offset of 5, so label ink at row 12 and field ink at row 14 give a drop of 3.
    // If either widget shows no ink, the drop is 0.
    const int drop = labelTop < 0 || fieldTop < 0 ? 0 : labelTop + labelOffset - fieldTop;
    known.insert(key, drop);
    return drop;
}

} // namespace shell
