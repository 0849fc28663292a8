// Draws the application's bundled pictures (tab icons, hearts, launch images,
// placeholders) into resources/images. Run once after changing a drawing:
//   build/dev/tools/make-images/lumora-make-images resources/images
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>

namespace {

// Output folder for every picture. main sets it before the first drawing call, and save joins each
// file name onto it, so it must be set before anything is written.
QString g_out;
// Shared colours used by several drawing groups. The tab icons use kBlue for the selected state
// and kGray otherwise, and kRed fills the liked hearts and alert marks.
const QColor kBlue("#0596EB");
const QColor kGray("#929292");
const QColor kRed("#ED342A");

// The name picks the format. A name ending in ".jpg" is written as given, as JPEG at quality 90.
// Any other name gets ".png" appended and is written as PNG with quality -1, Qt's default. For
// example "more" becomes "<out>/more.png".
void save(const QString& name, const QImage& img) {
    const bool jpg = name.endsWith(".jpg");
    img.save(QDir(g_out).filePath(jpg ? name : name + ".png"), jpg ? "JPEG" : "PNG", jpg ? 90 : -1);
}

// Premultiplied ARGB cleared to transparent, so every pixel a drawing leaves untouched stays fully
// clear in the saved PNG.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The share sign: an open box with an arrow out of its top, in the pen set.
void shareGlyph(QPainter& p, double s) {
    // The box is an open polyline whose top edge stops at 0.35 and restarts at 0.65, leaving a gap
    // for the shaft at 0.5. Only the caller's pen shows: polylines and lines are never filled, so
    // the brush does not matter.
    p.drawPolyline(QPolygonF{{s * 0.35, s * 0.45},
                             {s * 0.2, s * 0.45},
                             {s * 0.2, s * 0.85},
                             {s * 0.8, s * 0.85},
                             {s * 0.8, s * 0.45},
                             {s * 0.65, s * 0.45}});
    // The shaft runs from the tip at 0.12 down to 0.62, past the box's top edge at 0.45, so the
    // arrow reads as rising out of the box.
    p.drawLine(QPointF(s / 2, s * 0.12), QPointF(s / 2, s * 0.62));
    // The arrow head is two strokes meeting at the shaft's tip, each reaching 0.15 to the side and
    // 0.15 down.
    p.drawPolyline(QPolygonF{{s * 0.35, s * 0.27}, {s / 2, s * 0.12}, {s * 0.65, s * 0.27}});
}

// Renders one square icon with size in points; the image has twice as many pixels per side. draw
// runs before icon returns, so callers may capture loop variables by reference.
void icon(const QString& name, int size, const std::function<void(QPainter&, double)>& draw) {
    // @2x pixels, like the phone's resources
    QImage img = canvas(size * 2, size * 2);
    // With a pixel ratio of 2 the painter works in points. For size 25 the image is 50 x 50
    // pixels, but draw sees a 25 x 25 space, and a 1.6 point pen covers 3.2 pixels.
    img.setDevicePixelRatio(2.0);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Passing size rather than size * 2 keeps every drawing in point units, and the s * fraction
    // coordinates scale with it.
    draw(p, size);
    // Painting is ended before the image is handed to save, so the written file holds the finished
    // drawing.
    p.end();
    save(name, img);
}

// Heart for an s x s box, built from two mirrored cubic curves. They run from the bottom point
// (0.5s, 0.9s) up to the dip at (0.5s, 0.3s) and back, with control points at x 0.05s on the left
// and 0.95s on the right. The path ends where it starts, so a brush fills it and a pen outlines
// it.
QPainterPath heart(double s) {
    QPainterPath path;
    path.moveTo(s / 2, s * 0.9);
    path.cubicTo(s * 0.05, s * 0.55, s * 0.05, s * 0.1, s / 2, s * 0.3);
    path.cubicTo(s * 0.95, s * 0.1, s * 0.95, s * 0.55, s / 2, s * 0.9);
    return path;
}

// Writes ten files at 25 points, two per tab glyph: kGray under the plain name and kBlue with
// "-selected" appended. Both use a 1.6 point pen and no fill.
void tabIcons() {
    // Pairs a base file name with a glyph drawing that uses whatever pen and brush the caller has
    // set.
    struct Tab {
        const char* name;
        std::function<void(QPainter&, double)> glyph;
    };
    const Tab tabs[] = {
        {"tabBarImage-photo",
         [](QPainter& p, double s) { // stacked photos
             // The corner radii of 3 are fixed points, not fractions of s, so they do not grow
             // with the icon.
             p.drawRoundedRect(QRectF(s * 0.18, s * 0.25, s * 0.64, s * 0.5), 3, 3);
             p.drawLine(QPointF(s * 0.25, s * 0.65), QPointF(s * 0.45, s * 0.45));
             p.drawLine(QPointF(s * 0.45, s * 0.45), QPointF(s * 0.75, s * 0.68));
             p.drawEllipse(QPointF(s * 0.62, s * 0.38), s * 0.05, s * 0.05);
         }},
        {"tabBarImage-original",
         [](QPainter& p, double s) { // game pad
             p.drawRoundedRect(QRectF(s * 0.15, s * 0.32, s * 0.7, s * 0.38), s * 0.15, s * 0.15);
             p.drawLine(QPointF(s * 0.3, s * 0.51), QPointF(s * 0.42, s * 0.51));
             p.drawLine(QPointF(s * 0.36, s * 0.45), QPointF(s * 0.36, s * 0.57));
             p.drawEllipse(QPointF(s * 0.64, s * 0.51), s * 0.04, s * 0.04);
         }},
        {"tabBarImage-daily",
         [](QPainter& p, double s) { // speech bubble
             QPainterPath path;
             // The tail is a separate open subpath starting on the bubble's bottom edge at 0.68.
             // With no brush, only its two slanted strokes show.
             path.addRoundedRect(QRectF(s * 0.15, s * 0.2, s * 0.7, s * 0.48), 5, 5);
             path.moveTo(s * 0.35, s * 0.68);
             path.lineTo(s * 0.3, s * 0.82);
             path.lineTo(s * 0.5, s * 0.68);
             p.drawPath(path);
         }},
        {"tabBarImage-news",
         [](QPainter& p, double s) { // page with lines
             p.drawRoundedRect(QRectF(s * 0.22, s * 0.15, s * 0.56, s * 0.7), 3, 3);
             // Three rules at 0.35, 0.50 and 0.65 of s, each running from 0.32 to 0.68 across.
             for (int i = 0; i < 3; ++i)
                 p.drawLine(QPointF(s * 0.32, s * (0.35 + i * 0.15)),
                            QPointF(s * 0.68, s * (0.35 + i * 0.15)));
         }},
        {"tabBarImage-my",
         [](QPainter& p, double s) { // person
             p.drawEllipse(QPointF(s / 2, s * 0.35), s * 0.15, s * 0.15);
             // Arc angles are in sixteenths of a degree, counted anticlockwise from 3 o'clock.
             // Start 0 with span 180 * 16 is the upper half of the ellipse. Its top at 0.55s sits
             // just under the head, which ends at 0.35s + 0.15s = 0.5s.
             p.drawArc(QRectF(s * 0.2, s * 0.55, s * 0.6, s * 0.5), 0, 180 * 16);
         }},
    };
    // For each tab, the plain file is written first, then the selected one.
    for (const Tab& t : tabs) {
        for (bool selected : {false, true}) {
            // Capturing selected and t by reference is sound because icon calls this lambda before
            // the loop moves on.
            icon(QString(t.name) + (selected ? "-selected" : ""), 25, [&](QPainter& p, double s) {
                p.setPen(QPen(selected ? kBlue : kGray, 1.6));
                p.setBrush(Qt::NoBrush);
                t.glyph(p, s);
            });
        }
    }
}

// Six filled hearts, red and gray at 14, 24 and 26 points. Each tuple gives the file name, point
// size and colour.
void hearts() {
    for (auto [name, size, color] :
         {std::tuple{"liked-red-small", 14, kRed}, std::tuple{"liked-gray-small", 14, kGray},
          std::tuple{"liked-red-big", 24, kRed}, std::tuple{"liked-gray-big", 24, kGray},
          std::tuple{"game-liked-red", 26, kRed}, std::tuple{"game-liked-gray", 26, kGray}}) {
        // The init-capture copies the colour into the lambda, because a structured binding cannot
        // be captured by name before C++20.
        icon(name, size, [color = color](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(heart(s));
        });
    }
}

// Each sign is drawn at 14 points with a 1.5 point round-capped pen and no fill; only the colour
// and geometry differ.
void genderIcons() {
    // A ring with an arrow (male, blue) or with a cross below it (female, pink).
    for (bool male : {true, false}) {
        const QColor colour = male ? kBlue : QColor("#FF6F9C");
        icon(male ? "gender-male-icon" : "gender-female-icon", 14, [male, colour](QPainter& p, double s) {
            p.setPen(QPen(colour, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            // Male sign: a ring in the lower left from 0.1 to 0.6, and a diagonal from near its
            // rim at (0.52, 0.43) to the corner (0.88, 0.1). An L-shaped head sits at that corner.
            if (male) {
                p.drawEllipse(QRectF(s * 0.1, s * 0.35, s * 0.5, s * 0.5));
                p.drawLine(QPointF(s * 0.52, s * 0.43), QPointF(s * 0.88, s * 0.1));
                p.drawPolyline(QPolygonF{{s * 0.6, s * 0.1}, {s * 0.88, s * 0.1}, {s * 0.88, s * 0.38}});
            } else {
                // Female sign: a ring at the top, a stem from the ring's bottom at 0.55 down to
                // 0.95, and a crossbar at 0.77 from 0.32 to 0.68.
                p.drawEllipse(QRectF(s * 0.25, s * 0.05, s * 0.5, s * 0.5));
                p.drawLine(QPointF(s / 2, s * 0.55), QPointF(s / 2, s * 0.95));
                p.drawLine(QPointF(s * 0.32, s * 0.77), QPointF(s * 0.68, s * 0.77));
            }
        });
    }
}

// Standalone icons at various sizes, plus the four rank badges, which bypass icon because they are
// not square.
void smallIcons() {
    // A 7 point dot that fills its whole box, 14 x 14 pixels.
    icon("remind-red-dot", 7, [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(kRed);
        p.drawEllipse(QRectF(0, 0, s, s));
    });
    // Left-pointing chevron with its apex at 0.32s and arms ending at 0.62s.
    icon("back-icon-blue", 22, [](QPainter& p, double s) {
        p.setPen(QPen(kBlue, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{s * 0.62, s * 0.2}, {s * 0.32, s * 0.5}, {s * 0.62, s * 0.8}});
    });
    icon("shared-icon-blue", 22, [](QPainter& p, double s) {
        p.setPen(QPen(kBlue, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        shareGlyph(p, s);
    });
    icon("download-icon", 22, [](QPainter& p, double s) {
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(s / 2, s * 0.15), QPointF(s / 2, s * 0.65));
        p.drawPolyline(QPolygonF{{s * 0.3, s * 0.45}, {s / 2, s * 0.65}, {s * 0.7, s * 0.45}});
        p.drawLine(QPointF(s * 0.2, s * 0.85), QPointF(s * 0.8, s * 0.85));
    });
    // Three dots at x 0.25, 0.5 and 0.75 of s. Their radius of 0.07s is about 1.5 points at 22.
    icon("more", 22, [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        for (int i = 0; i < 3; ++i)
            p.drawEllipse(QPointF(s * (0.25 + i * 0.25), s / 2), s * 0.07, s * 0.07);
    });
    // The brush is set only after the arc, so the shackle stays a stroke while the body is filled.
    // The white pen also outlines the body.
    icon("lock-icon", 20, [](QPainter& p, double s) {
        p.setPen(QPen(Qt::white, 1.6));
        p.drawArc(QRectF(s * 0.3, s * 0.15, s * 0.4, s * 0.45), 0, 180 * 16);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(s * 0.22, s * 0.42, s * 0.56, s * 0.42), 2, 2);
    });
    icon("clear-loading", 30, [](QPainter& p, double s) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        // The arc starts at 30° and spans 280°, ending at 310°. That leaves an 80° gap around 3
        // o'clock.
        p.drawArc(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7), 30 * 16, 280 * 16);
    });
    icon("clear-success", 30, [](QPainter& p, double s) {
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Check mark with its bend at (0.42, 0.72).
        p.drawPolyline(QPolygonF{{s * 0.2, s * 0.52}, {s * 0.42, s * 0.72}, {s * 0.8, s * 0.3}});
    });
    // Both names get the same drawing: a ring with an exclamation mark.
    for (const char* name : {"loading-error", "loading-error1"}) {
        icon(name, 60, [](QPainter& p, double s) {
            p.setPen(QPen(kGray, 2));
            p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
            p.drawLine(QPointF(s / 2, s * 0.28), QPointF(s / 2, s * 0.58));
            // A point drawn with the 2 point pen gives the exclamation dot, set apart from the
            // stem, which ends at 0.58.
            p.drawPoint(QPointF(s / 2, s * 0.7));
        });
    }
    // Rank badges, 36 x 44 like the place they fill: a disc over two ribbon
    // tails. The list draws the number over the disc (centred 18 pt down),
    // white on the three medals and in its own colour on the plain badge.
    for (int i = 1; i <= 4; ++i) {
        // Colours for ranks 1 to 4, indexed by i - 1.
        const QColor c[] = {QColor("#F5A623"), QColor("#A0A0A0"), QColor("#C47A3B"), QColor("#B03A74")};
        // 72 x 88 pixels at ratio 2 gives the 36 x 44 point space that the fixed coordinates below
        // use.
        QImage img = canvas(72, 88);
        img.setDevicePixelRatio(2.0);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        // darker(120) divides the colour's value by 1.2, so the tails read as a shade below the
        // disc.
        p.setBrush(c[i - 1].darker(120));
        // Left tail: its top edge (9,26)-(17,28) is hidden under the disc, and its lower end is
        // V-notched between y 39 and 43.
        p.drawPolygon(
            QPolygonF({QPointF(9, 26), QPointF(17, 28), QPointF(13, 43), QPointF(10, 39), QPointF(5, 40)}));
        // Mirror of the left tail about x = 18: 9 maps to 27, 17 to 19, 13 to 23, 10 to 26 and 5
        // to 31.
        p.drawPolygon(
            QPolygonF({QPointF(27, 26), QPointF(19, 28), QPointF(23, 43), QPointF(26, 39), QPointF(31, 40)}));
        // Ranks 1 to 3 get a solid disc with no outline. Rank 4 gets a white disc ringed by a 2
        // point stroke in its own colour.
        if (i < 4) {
            p.setBrush(c[i - 1]);
        } else {
            p.setPen(QPen(c[3], 2));
            p.setBrush(Qt::white);
        }
        // The disc is drawn after the tails so it covers their tops. Centred at (18,18) with
        // radius 13, it spans 5 to 31, and the tails begin at y 26, above its bottom.
        p.drawEllipse(QPointF(18, 18), 13, 13);
        p.end();
        // Produces no1-icon through no4-icon, as PNG.
        save(QString("no%1-icon").arg(i), img);
    }
}

// The photo browser's toolbar items (white, like its toolbar tint) and the
// grid's selection toggles.
void photoBrowserIcons() {
    // One white round-capped pen, copied into each lambda by value.
    const QPen white(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    icon("UIBarButtonItemGrid", 22, [white](QPainter& p, double s) {
        p.setPen(white);
        // A 3 x 3 grid of 0.18s squares on a 0.26s pitch. The first starts at 0.14s and the last
        // ends at 0.14 + 0.52 + 0.18 = 0.84 of s.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                p.drawRect(QRectF(s * (0.14 + col * 0.26), s * (0.14 + row * 0.26), s * 0.18, s * 0.18));
    });
    icon("UIBarButtonItemArrowLeft", 22, [white](QPainter& p, double s) {
        p.setPen(white);
        // Same chevron as back-icon-blue, in white. The right arrow mirrors it about 0.5: 0.62
        // becomes 0.38 and 0.32 becomes 0.68.
        p.drawPolyline(QPolygonF{{s * 0.62, s * 0.2}, {s * 0.32, s * 0.5}, {s * 0.62, s * 0.8}});
    });
    icon("UIBarButtonItemArrowRight", 22, [white](QPainter& p, double s) {
        p.setPen(white);
        p.drawPolyline(QPolygonF{{s * 0.38, s * 0.2}, {s * 0.68, s * 0.5}, {s * 0.38, s * 0.8}});
    });
    icon("UIBarButtonItemAction", 22, [white](QPainter& p, double s) {
        p.setPen(white);
        shareGlyph(p, s);
    });
    for (bool on : {false, true}) {
        // On is a blue disc with a white ring and a white check. Off is black at alpha 60 of 255
        // with the same ring, so the picture behind shows through.
        icon(on ? "ImageSelectedSmallOn" : "ImageSelectedSmallOff", 22, [on](QPainter& p, double s) {
            p.setPen(QPen(Qt::white, 1.5));
            p.setBrush(on ? kBlue : QColor(0, 0, 0, 60));
            p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
            if (on) {
                p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                p.drawPolyline(QPolygonF{{s * 0.3, s * 0.52}, {s * 0.45, s * 0.66}, {s * 0.72, s * 0.36}});
            }
        });
    }
}

// Opaque RGB32 image, so JPEG output loses nothing to alpha. The gradient fills every pixel, top
// colour a to bottom colour b. No pixel ratio is set, so all coordinates are pixels.
QImage poster(int w, int h, const QColor& a, const QColor& b, const QString& text) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(img.rect(), g);
    p.setPen(QColor(255, 255, 255, 230));
    QFont f;
    // Font height is w / 8 in integer pixels: 640 gives 80, 1242 gives 155.
    f.setPixelSize(w / 8);
    p.setFont(f);
    // Text is centred in a band from 0.75h to 0.95h. For 640 x 960 that is y 720 to 912. White at
    // alpha 230 lets the gradient tint it slightly.
    p.drawText(QRectF(0, h * 0.75, w, h * 0.2), Qt::AlignCenter, text);
    return img;
}

void posters() {
    // JPEG: the launch image is on the first frame, and a JPEG decodes several
    // times faster than the same picture as PNG.
    save("launch_640_960_0.jpg", poster(640, 960, QColor("#E8F4FD"), QColor("#0596EB"), "雾屿"));
    save("launch_640_1136_0.jpg", poster(640, 1136, QColor("#E8F4FD"), QColor("#0596EB"), "雾屿"));
    save("launch_750_1334_0.jpg", poster(750, 1334, QColor("#E8F4FD"), QColor("#0596EB"), "雾屿"));
    save("launch_1242_2208_0.jpg", poster(1242, 2208, QColor("#E8F4FD"), QColor("#0596EB"), "雾屿"));
    // Empty text leaves the band blank, so this picture is gradient only.
    save("open_screen_default.jpg", poster(750, 1000, QColor("#F7C6D9"), QColor("#6A5ACD"), ""));
    // A solid dark 200 x 200 pixel fill. The name lacks ".jpg", so save writes it as PNG.
    QImage ph(200, 200, QImage::Format_RGB32);
    ph.fill(QColor("#2A2A2A"));
    save("browser-placeholder", ph);
}

// The three targets of the share panel.
void shareIcons() {
    const QColor green("#1AAD19");
    // Each of the three icons is a 60 point coloured disc, 120 pixels, with white marks on top.
    icon("share-wechat-session", 60, [green](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(0, 0, s, s));
        p.setBrush(Qt::white);
        // The white bubble is drawn first. The second bubble overlaps it and has a 0.03s green
        // outline (1.8 points), which separates the two shapes.
        p.drawEllipse(QRectF(s * 0.18, s * 0.26, s * 0.42, s * 0.34));
        p.setBrush(QColor("#E8F8E8"));
        p.setPen(QPen(green, s * 0.03));
        p.drawEllipse(QRectF(s * 0.42, s * 0.42, s * 0.4, s * 0.32));
    });
    icon("share-wechat-timeline", 60, [green](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(0, 0, s, s));
        p.setPen(QPen(Qt::white, s * 0.06));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(s * 0.24, s * 0.24, s * 0.52, s * 0.52));
        // Six strokes, each rotated a further 60° about the centre. save and restore keep the
        // translate and rotate from piling up across passes. In the rotated frame each stroke
        // starts on the ring at (0, -0.26s), which matches the ring's radius of 0.26s.
        for (int i = 0; i < 6; ++i) {
            p.save();
            p.translate(s / 2, s / 2);
            p.rotate(i * 60);
            p.drawLine(QPointF(0, -s * 0.26), QPointF(s * 0.14, -s * 0.06));
            p.restore();
        }
    });
    icon("share-weibo", 60, [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#E6162D"));
        p.drawEllipse(QRectF(0, 0, s, s));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(s * 0.2, s * 0.36, s * 0.5, s * 0.36));
        p.setBrush(QColor("#333333"));
        p.drawEllipse(QRectF(s * 0.33, s * 0.46, s * 0.18, s * 0.16));
        p.setPen(QPen(QColor("#F5A623"), s * 0.05, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // A quarter arc from 0° to 90°, running from 3 o'clock to 12 o'clock in the top right.
        p.drawArc(QRectF(s * 0.56, s * 0.2, s * 0.24, s * 0.24), 0, 90 * 16);
    });
}

// The personality test: a picture per type and per pictured answer.
void propertyTestPictures() {
    // tones and types line up by index, and the loop bound of 6 must match both arrays.
    const QColor tones[] = {QColor("#F7A8C4"), QColor("#F5A623"), QColor("#7ED321"),
                            QColor("#BD10E0"), QColor("#F8E71C"), QColor("#9B9B9B")};
    const char* types[][2] = {{"mengwang-icon", "萌王"}, {"rexue-icon", "热血"}, {"zainan-icon", "宅男"},
                              {"gongzhu-icon", "公主"},  {"yinv-icon", "乙女"},  {"funv-icon", "腐女"}};
    for (int i = 0; i < 6; ++i) {
        // i is captured by reference, which is sound because icon draws before the next iteration.
        icon(types[i][0], 110, [&](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            p.setBrush(tones[i]);
            p.drawEllipse(QRectF(s * 0.05, s * 0.05, s * 0.9, s * 0.9));
            p.setPen(Qt::white);
            QFont f;
            // At 110 points the font is int(30.8) = 30 pixels, bold. The label is centred in the
            // full box over the disc.
            f.setPixelSize(int(s * 0.28));
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QString::fromUtf8(types[i][1]));
        });
    }
    const char* answers[] = {"xiana",
                             "yuanbanlin",
                             "jinmuyan",
                             "xiamuguizhi",
                             "bikaqiu",
                             "maoxiansheng",
                             "qiaoba",
                             "bawei",
                             "daxiongyuduolaAmeng",
                             "luluxiuyuzhuque",
                             "tongrenyuyasina",
                             "xiaolangyuxiaoying",
                             "qingwenninjintianyaolaidiantuzima",
                             "yeliangshen",
                             "Kdierji",
                             "yiquanchaoren"};
    // n indexes the answers for colour and label.
    int n = 0;
    for (const char* name : answers) {
        // The hue steps 47° per answer, wrapping at 360. The top colour is pale (saturation 90,
        // value 245); the bottom is 40° further round, stronger and darker (160, 200). For example
        // n = 8 gives hues 16 and 56.
        const QColor a = QColor::fromHsv((n * 47) % 360, 90, 245),
                     b = QColor::fromHsv((n * 47 + 40) % 360, 160, 200);
        // 120 x 120 pixels with a 15 pixel label. n % 4 + 1 cycles 1, 2, 3, 4, so the 16 answers
        // carry each number four times.
        save(QString(name) + ".jpg", poster(120, 120, a, b, QString::number(n % 4 + 1)));
        ++n;
    }
}

} // namespace

// The dividers between the picture home's title buttons, and the picture-count
// mark of the album cards.
void titleBar() {
    // 2 x 46 pixels at ratio 2 is 1 x 23 points. The fill below covers that whole area, so no
    // antialiasing is needed.
    QImage line = canvas(2, 46);
    line.setDevicePixelRatio(2.0);
    {
        // The painter lives in its own block, so its destructor ends painting before the image is
        // saved.
        QPainter p(&line);
        p.fillRect(QRectF(0, 0, 1, 23), QColor("#9CC8E6"));
    }
    save("paint-type-dividing-line-1", line);
    // The rounded rectangle is the front sheet. The L-shaped polyline on its left and bottom
    // outlines a second sheet behind it.
    icon("album-count-small", 14, [](QPainter& p, double s) {
        p.setPen(QPen(Qt::white, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(s * 0.28, s * 0.14, s * 0.6, s * 0.56), 1.5, 1.5);
        p.drawPolyline(
            QPolygonF{QPointF(s * 0.12, s * 0.34), QPointF(s * 0.12, s * 0.86), QPointF(s * 0.7, s * 0.86)});
    });
}

// The community's user pages: header pills, the painter badge, the signed-out
// avatar and the menu row icons.
void communityIcons() {
    const QColor accent("#33A5DA");
    // Like icon but rectangular: w x h points become 2w x 2h pixels, and draw gets the point
    // rectangle.
    const auto pill = [](const char* name, int w, int h, const std::function<void(QPainter&, QRectF)>& draw) {
        QImage img = canvas(w * 2, h * 2);
        img.setDevicePixelRatio(2.0);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, QRectF(0, 0, w, h));
        p.end();
        save(name, img);
    };
    // Fills a fully rounded pill inset by half a point, with the corner radius at half the height,
    // and centres the title with a font 60% of the height. For 60 x 20 that is radius 10, a 12
    // pixel font, and a shape from 0.5 to 59.5 by 0.5 to 19.5.
    const auto labelled = [](QPainter& p, QRectF r, const QColor& fill, const QColor& text,
                             const QString& title) {
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), r.height() / 2, r.height() / 2);
        QFont f;
        f.setPixelSize(int(r.height() * 0.6));
        p.setFont(f);
        p.setPen(text);
        p.drawText(r, Qt::AlignCenter, title);
    };
    pill("user-rank", 130, 30, [](QPainter& p, QRectF r) {
        // The gradient runs horizontally across the full width, from orange on the left to pink on
        // the right.
        QLinearGradient g(0, 0, r.width(), 0);
        g.setColorAt(0, QColor("#F5A40D"));
        g.setColorAt(1, QColor("#FF77A0"));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        // A ribbon with a notch at each end. The right edge folds in to width - 8 at y 13 and the
        // left to x 8. On the 130 x 30 canvas the shape fills y 2 to 24.
        p.drawPolygon(
            QPolygonF{{0, 2}, {r.width(), 2}, {r.width() - 8, 13}, {r.width(), 24}, {0, 24}, {8, 13}});
    });
    // The four pills come in pairs of action and done states. labelled and accent are captured by
    // reference and used at once inside pill.
    pill("user-attention", 60, 20,
         [&](QPainter& p, QRectF r) { labelled(p, r, accent, Qt::white, "+关注"); });
    pill("user-attented", 60, 20,
         [&](QPainter& p, QRectF r) { labelled(p, r, QColor("#D8D8D8"), QColor("#666666"), "已关注"); });
    pill("user-sign", 60, 20,
         [&](QPainter& p, QRectF r) { labelled(p, r, QColor("#FF77A0"), Qt::white, "签到"); });
    pill("user-signed", 60, 20,
         [&](QPainter& p, QRectF r) { labelled(p, r, QColor("#D8D8D8"), QColor("#666666"), "已签到"); });
    icon("avatar-v-icon", 30, [](QPainter& p, double s) {
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor("#F5A40D"));
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
        // A thick round-joined V, white over the orange disc.
        p.setPen(QPen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF{{s * 0.33, s * 0.36}, {s * 0.5, s * 0.66}, {s * 0.67, s * 0.36}});
    });
    icon("login-icon", 100, [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#E3E4E6"));
        p.drawEllipse(QRectF(0, 0, s, s));
        p.setBrush(QColor("#B9BCC2"));
        p.drawEllipse(QPointF(s / 2, s * 0.38), s * 0.17, s * 0.17);
        // A chord from 0° to 180° is the upper half of the ellipse closed by a straight edge. The
        // ellipse spans 0.6s to 1.2s, so the shoulders run from 0.6s down to the flat edge at
        // 0.9s.
        p.drawChord(QRectF(s * 0.2, s * 0.6, s * 0.6, s * 0.6), 0, 180 * 16);
    });
    // One accent pen shared by every menu row icon.
    const QPen line(accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    const auto row = [line](const char* name, const std::function<void(QPainter&, double)>& draw) {
        // row draws each glyph at 22 points with this pen and no brush. draw is captured by value
        // and used immediately.
        icon(name, 22, [line, draw](QPainter& p, double s) {
            p.setPen(line);
            p.setBrush(Qt::NoBrush);
            draw(p, s);
        });
    };
    // A head of radius 0.14s at height 0.35s, over shoulders that are the upper half of a
    // 0.5s-wide ellipse. x places the figure, so two can share one icon.
    const auto person = [](QPainter& p, double s, double x) {
        p.drawEllipse(QPointF(x, s * 0.35), s * 0.14, s * 0.14);
        p.drawArc(QRectF(x - s * 0.25, s * 0.55, s * 0.5, s * 0.5), 0, 180 * 16);
    };
    row("user-attent", [person](QPainter& p, double s) {
        person(p, s, s * 0.4);
        // Plus sign to the right of the figure, centred at (0.78, 0.43).
        p.drawLine(QPointF(s * 0.78, s * 0.3), QPointF(s * 0.78, s * 0.55));
        p.drawLine(QPointF(s * 0.66, s * 0.43), QPointF(s * 0.9, s * 0.43));
    });
    row("user-fans", [person](QPainter& p, double s) {
        // The heads at 0.35s and 0.68s are 0.33s apart, more than two radii (0.28s), so they stay
        // separate. The 0.5s-wide shoulders overlap.
        person(p, s, s * 0.35);
        person(p, s, s * 0.68);
    });
    row("user-comment", [](QPainter& p, double s) {
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.18, s * 0.76, s * 0.5), 3, 3);
        p.drawPolyline(QPolygonF{{s * 0.3, s * 0.68}, {s * 0.28, s * 0.86}, {s * 0.5, s * 0.68}});
    });
    row("user-ticket", [](QPainter& p, double s) {
        p.drawRoundedRect(QRectF(s * 0.1, s * 0.25, s * 0.8, s * 0.5), 2, 2);
        p.drawLine(QPointF(s * 0.62, s * 0.25), QPointF(s * 0.62, s * 0.75));
    });
    row("picture-upload", [](QPainter& p, double s) {
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.2, s * 0.76, s * 0.6), 2, 2);
        p.drawLine(QPointF(s / 2, s * 0.65), QPointF(s / 2, s * 0.35));
        p.drawPolyline(QPolygonF{{s * 0.38, s * 0.46}, {s / 2, s * 0.34}, {s * 0.62, s * 0.46}});
    });
    row("setting-guess", [](QPainter& p, double s) {
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        // The arc starts at 6 o'clock (-90°) and turns 270° anticlockwise through 3 and 12 to 9
        // o'clock. Its 6 o'clock end at y 0.5 is where the stem begins.
        p.drawArc(QRectF(s * 0.38, s * 0.3, s * 0.24, s * 0.2), -90 * 16, 270 * 16);
        p.drawLine(QPointF(s / 2, s * 0.5), QPointF(s / 2, s * 0.58));
        p.drawPoint(QPointF(s / 2, s * 0.7));
    });
    // With row's pen and no brush, the shared heart path comes out as an outline.
    row("setting-liked", [](QPainter& p, double s) { p.drawPath(heart(s)); });
    row("setting-download", [](QPainter& p, double s) {
        p.drawLine(QPointF(s / 2, s * 0.15), QPointF(s / 2, s * 0.62));
        p.drawPolyline(QPolygonF{{s * 0.32, s * 0.45}, {s / 2, s * 0.62}, {s * 0.68, s * 0.45}});
        p.drawLine(QPointF(s * 0.2, s * 0.82), QPointF(s * 0.8, s * 0.82));
    });
    row("setting-setting", [](QPainter& p, double s) {
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.14, s * 0.14);
        // Eight spokes every 45° (π / 4), from radius 0.24s to 0.36s. At 22 points that is 5.28 to
        // 7.92 points from the centre, clear of the hub, which ends at 3.08.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(s / 2 + std::cos(a) * s * 0.24, s / 2 + std::sin(a) * s * 0.24),
                       QPointF(s / 2 + std::cos(a) * s * 0.36, s / 2 + std::sin(a) * s * 0.36));
        }
    });
}

// The settings rows' icons and the row indicator.
void settingIcons() {
    // Each settings icon sets its own pen in this lighter accent, because icon leaves the
    // painter's pen at its default.
    const QColor accent("#68CEF6");
    icon("setting-clearCache", 22, [accent](QPainter& p, double s) {
        p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Bin lid at 0.3. The handle is drawn as three segments rising to 0.18, and the body is an
        // open trapezoid narrowing from 0.28-0.72 at the top to 0.32-0.68 at the bottom.
        p.drawLine(QPointF(s * 0.2, s * 0.3), QPointF(s * 0.8, s * 0.3));
        p.drawLine(QPointF(s * 0.42, s * 0.3), QPointF(s * 0.42, s * 0.18));
        p.drawLine(QPointF(s * 0.42, s * 0.18), QPointF(s * 0.58, s * 0.18));
        p.drawLine(QPointF(s * 0.58, s * 0.18), QPointF(s * 0.58, s * 0.3));
        p.drawPolyline(
            QPolygonF{{s * 0.28, s * 0.3}, {s * 0.32, s * 0.85}, {s * 0.68, s * 0.85}, {s * 0.72, s * 0.3}});
    });
    icon("setting-property-type", 22, [accent](QPainter& p, double s) {
        p.setPen(QPen(accent, 1.6));
        p.drawEllipse(QRectF(s * 0.2, s * 0.2, s * 0.6, s * 0.6));
        p.setPen(Qt::NoPen);
        // Two filled eye dots at (0.4, 0.45) and (0.6, 0.45), inside the 0.2 to 0.8 ring.
        p.setBrush(accent);
        p.drawEllipse(QPointF(s * 0.4, s * 0.45), s * 0.05, s * 0.05);
        p.drawEllipse(QPointF(s * 0.6, s * 0.45), s * 0.05, s * 0.05);
    });
    icon("setting-about", 22, [accent](QPainter& p, double s) {
        p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(QRectF(s * 0.15, s * 0.15, s * 0.7, s * 0.7));
        p.drawLine(QPointF(s / 2, s * 0.45), QPointF(s / 2, s * 0.68));
        // The dot sits above the stem, which runs from 0.45 to 0.68, forming an "i" inside the
        // ring.
        p.drawPoint(QPointF(s / 2, s * 0.33));
    });
    icon("setting-feedback", 22, [accent](QPainter& p, double s) {
        p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawRoundedRect(QRectF(s * 0.15, s * 0.2, s * 0.7, s * 0.5), 2, 2);
        p.drawPolyline(QPolygonF{{s * 0.35, s * 0.7}, {s * 0.3, s * 0.85}, {s * 0.5, s * 0.7}});
    });
    icon("logout-icon", 22, [accent](QPainter& p, double s) {
        p.setPen(QPen(accent, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The arc starts at 120° and spans 300°, ending at 420° (that is, 60°). This leaves a 60°
        // gap centred on 12 o'clock, where the vertical line from 0.12s to 0.5s passes.
        p.drawArc(QRectF(s * 0.18, s * 0.2, s * 0.64, s * 0.64), 120 * 16, 300 * 16);
        p.drawLine(QPointF(s / 2, s * 0.12), QPointF(s / 2, s * 0.5));
    });
    // The bullet of the level page's rows and the task list's headings.
    icon("setting-huangdian", 10, [](QPainter& p, double s) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor("#F5C518"));
        // A 10 point yellow dot inset 0.1s on each side.
        p.drawEllipse(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8));
    });
    icon("setting-indicator", 14, [](QPainter& p, double s) {
        p.setPen(QPen(QColor("#C7C7CC"), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Right-pointing chevron with its apex at (0.7s, 0.5s), in light gray.
        p.drawPolyline(QPolygonF{{s * 0.35, s * 0.15}, {s * 0.7, s / 2}, {s * 0.35, s * 0.85}});
    });
}

// Status badges of the activity list, and status icons of an activity's
// header: running (a play mark), ended (a stop mark), coming (a clock).
void gameStatusIcons() {
    // Each factory takes a colour and returns a drawing lambda that keeps a copy of it, so one
    // shape serves both the list badges and the header icons.
    const auto running = [](const QColor& c) {
        return [c](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(0, 0, s, s));
            p.setBrush(Qt::white);
            // Play triangle whose centroid x is (0.38 + 0.38 + 0.74) / 3 = 0.5, so it sits centred
            // on the disc.
            p.drawPolygon(QPolygonF{{s * 0.38, s * 0.28}, {s * 0.38, s * 0.72}, {s * 0.74, s * 0.5}});
        };
    };
    const auto ended = [](const QColor& c) {
        return [c](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(0, 0, s, s));
            p.setBrush(Qt::white);
            // A 0.36s square from 0.32 to 0.68, centred on the disc.
            p.drawRoundedRect(QRectF(s * 0.32, s * 0.32, s * 0.36, s * 0.36), 1, 1);
        };
    };
    const auto coming = [](const QColor& c) {
        return [c](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(QRectF(0, 0, s, s));
            // The pen width scales with size: 1.6 points at 16 and 2 at 20. The hands meet at the
            // centre (0.5, 0.52).
            p.setPen(QPen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF{{s * 0.5, s * 0.22}, {s * 0.5, s * 0.52}, {s * 0.72, s * 0.64}});
        };
    };
    const QColor green("#2FB556"), grey("#929292"), blue("#007CC3");
    icon("game-list-status-begin", 16, running(green));
    icon("game-list-status-end", 16, ended(grey));
    icon("game-list-status-coming", 16, coming(blue));
    // The header set is 20 points. Its ended icon uses kRed, while the list badge at 16 points
    // uses grey.
    icon("game-running-icon", 20, running(green));
    icon("game-over-icon", 20, ended(kRed));
    icon("game-coming-icon", 20, coming(blue));
}

// The daily and news screens: the composer's type icons, the article page's
// round buttons and date strip, and the carousel card's shadow.
void dailyNewsPictures() {
    const QColor tint("#0596EB");
    const QPen pen(tint, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Draws each glyph at 22 points with the blue pen and no brush, just as row does in
    // communityIcons.
    const auto glyph = [pen](const char* name, const std::function<void(QPainter&, double)>& draw) {
        icon(name, 22, [pen, draw](QPainter& p, double s) {
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            draw(p, s);
        });
    };
    glyph("daily-cp-icon", [](QPainter& p, double s) { // two hearts
        // translate then scale maps a heart point (x, y) to (-0.14s + 0.72x, 0.02s + 0.72y). The
        // bottom tip (0.5s, 0.9s) lands at (0.22s, 0.668s). The pen width is scaled too, so 1.6
        // comes out near 1.15 points here.
        p.save();
        p.translate(-s * 0.14, s * 0.02);
        p.scale(0.72, 0.72);
        p.drawPath(heart(s));
        p.restore();
        // The second heart maps its tip to (0.72s, 0.76s) with a 0.96 point outline, and is filled
        // pink. restore drops the brush as well as the transform.
        p.save();
        p.translate(s * 0.42, s * 0.22);
        p.scale(0.6, 0.6);
        p.setBrush(QColor("#FF77A0"));
        p.drawPath(heart(s));
        p.restore();
    });
    glyph("daily-zhoubian-icon", [](QPainter& p, double s) { // a gift box
        p.drawRect(QRectF(s * 0.18, s * 0.42, s * 0.64, s * 0.42));
        p.drawRect(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.12));
        p.drawLine(QPointF(s / 2, s * 0.3), QPointF(s / 2, s * 0.84));
        // The left loop spans 0° to 270°, leaving its lower-right quarter open. The right loop
        // spans -90° to 180°, leaving its lower-left quarter open. Both gaps face the knot at the
        // centre.
        p.drawArc(QRectF(s * 0.28, s * 0.12, s * 0.22, s * 0.2), 0, 270 * 16);
        p.drawArc(QRectF(s * 0.5, s * 0.12, s * 0.22, s * 0.2), -90 * 16, 270 * 16);
    });
    glyph("daily-cos-icon", [](QPainter& p, double s) { // a mask
        // One closed outline made of three curves: the top edge arching up, the right cheek down
        // to the notch at (0.5s, 0.6s), and the left cheek back to the start.
        QPainterPath mask;
        mask.moveTo(s * 0.12, s * 0.34);
        mask.cubicTo(s * 0.3, s * 0.26, s * 0.7, s * 0.26, s * 0.88, s * 0.34);
        mask.cubicTo(s * 0.9, s * 0.62, s * 0.7, s * 0.74, s / 2, s * 0.6);
        mask.cubicTo(s * 0.3, s * 0.74, s * 0.1, s * 0.62, s * 0.12, s * 0.34);
        p.drawPath(mask);
        p.drawEllipse(QRectF(s * 0.26, s * 0.4, s * 0.14, s * 0.09));
        p.drawEllipse(QRectF(s * 0.6, s * 0.4, s * 0.14, s * 0.09));
    });
    glyph("daily-richang-icon", [](QPainter& p, double s) { // a sun
        p.drawEllipse(QPointF(s / 2, s / 2), s * 0.17, s * 0.17);
        // Eight rays every 45°, from 0.27s to 0.38s, just outside the 0.17s disc.
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            p.drawLine(QPointF(s / 2 + std::cos(a) * s * 0.27, s / 2 + std::sin(a) * s * 0.27),
                       QPointF(s / 2 + std::cos(a) * s * 0.38, s / 2 + std::sin(a) * s * 0.38));
        }
    });
    // Article-page buttons use a 2 point white pen at 20 points.
    const QPen white(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    icon("newsdetail-back", 20, [white](QPainter& p, double s) {
        p.setPen(white);
        p.drawPolyline(QPolygonF{{s * 0.6, s * 0.2}, {s * 0.32, s * 0.5}, {s * 0.6, s * 0.8}});
    });
    icon("newsdetail-share", 20, [white](QPainter& p, double s) {
        p.setPen(white);
        shareGlyph(p, s);
    });
    // The white slope that the article's date strip stands on.
    {
        // A 375 x 75 point canvas. The coordinates are fixed points, not fractions.
        QImage img = canvas(375 * 2, 75 * 2);
        img.setDevicePixelRatio(2.0);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // White below a line from (0,14) to (375,58) and transparent above it, so the strip's edge
        // slopes down to the right.
        p.drawPolygon(QPolygonF{{0, 14}, {375, 58}, {375, 75}, {0, 75}});
        p.end();
        save("webview-top-triangle", img);
    }
    // A soft shadow under the carousel card, stretched to the card's size.
    {
        // A 152 x 76 point canvas.
        QImage img = canvas(152 * 2, 76 * 2);
        img.setDevicePixelRatio(2.0);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 6; ++i) {
            p.setBrush(QColor(0, 0, 0, 10 + i * 4));
            // Six translucent layers with alpha 10, 14, up to 30, overlapping so darkness builds
            // up. Each layer is inset 0.5 more on the left and right, and its top moves down 0.5,
            // but y + height stays at 76. The bottom edge is shared by all layers and darkest, and
            // the shadow fades toward the top and sides.
            p.drawRoundedRect(QRectF(i * 0.5, 2 + i * 0.5, 152 - i, 74 - i * 0.5), 8, 8);
        }
        p.end();
        save("newsCarousel-shadow", img);
    }
}

// The comment bar of an activity's detail: the like states, share and photo.
void gameDetailIcons() {
    // Factory for a filled heart in the given colour.
    const auto liked = [](const QColor& c) {
        return [c](QPainter& p, double s) {
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawPath(heart(s));
        };
    };
    // These are the same names, size and colours as the last two hearts() entries. Because this
    // group runs later in main, these writes are the ones left on disk.
    icon("game-liked-red", 26, liked(kRed));
    icon("game-liked-gray", 26, liked(kGray));
    icon("game-share", 26, [](QPainter& p, double s) {
        p.setPen(QPen(kGray, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        // A share mark drawn inline rather than with shareGlyph, in gray. The box top is at 0.4
        // with a gap from 0.3 to 0.7, and the arrow head is 0.14 wide.
        p.drawPolyline(QPolygonF{{s * 0.3, s * 0.4},
                                 {s * 0.2, s * 0.4},
                                 {s * 0.2, s * 0.85},
                                 {s * 0.8, s * 0.85},
                                 {s * 0.8, s * 0.4},
                                 {s * 0.7, s * 0.4}});
        p.drawLine(QPointF(s / 2, s * 0.12), QPointF(s / 2, s * 0.6));
        p.drawPolyline(QPolygonF{{s * 0.36, s * 0.26}, {s / 2, s * 0.12}, {s * 0.64, s * 0.26}});
    });
    icon("game-photo", 26, [](QPainter& p, double s) {
        p.setPen(QPen(kGray, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(s * 0.12, s * 0.3, s * 0.76, s * 0.52), 3, 3);
        // The camera's raised top, a trapezoid from 0.35-0.65 at the body's top to 0.42-0.58 at
        // 0.18.
        p.drawPolyline(
            QPolygonF{{s * 0.35, s * 0.3}, {s * 0.42, s * 0.18}, {s * 0.58, s * 0.18}, {s * 0.65, s * 0.3}});
        p.drawEllipse(QPointF(s / 2, s * 0.56), s * 0.14, s * 0.14);
    });
}

// The picture grid's add tile, and its look once nine pictures are held.
void addTileIcons() {
    // The dashed border is inset by 1 point so the 1.5 point stroke stays inside the box. At 88
    // points the 3 point plus arms run from 30.8 to 57.2.
    const auto add = [](const QColor& c) {
        return [c](QPainter& p, double s) {
            p.setPen(QPen(c, 1.5, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(1, 1, s - 2, s - 2), 4, 4);
            p.setPen(QPen(c, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(s * 0.35, s / 2), QPointF(s * 0.65, s / 2));
            p.drawLine(QPointF(s / 2, s * 0.35), QPointF(s / 2, s * 0.65));
        };
    };
    icon("add-original-enable", 88, add(QColor("#0596EB")));
    icon("add-original-not-enable", 88, add(QColor("#CCCCCC")));
}

int main(int argc, char** argv) {
    // Set before the application object exists, so Qt picks the offscreen platform and no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A GUI application object must exist before QFont and drawText are used by several groups.
    QApplication app(argc, argv);
    // The first argument is the output folder, decoded from the local 8-bit encoding. Without it,
    // "resources/images" is taken relative to the current directory.
    g_out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("resources/images");
    // mkpath creates any missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(g_out);
    // The order of these calls matters only where two groups write the same name: gameDetailIcons
    // runs after hearts, so its files are the ones kept.
    tabIcons();
    hearts();
    smallIcons();
    genderIcons();
    photoBrowserIcons();
    posters();
    shareIcons();
    propertyTestPictures();
    titleBar();
    communityIcons();
    settingIcons();
    gameStatusIcons();
    dailyNewsPictures();
    gameDetailIcons();
    addTileIcons();
    return 0;
}
