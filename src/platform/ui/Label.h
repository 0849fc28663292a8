#pragma once

#include <QImage>
#include <QLabel>
#include <future>
#include <optional>
#include <vector>

namespace platform {

// A label of plain text whose ranges can be styled and made into links; a
// click on a link reports the link's payload. Ranges count characters of
// text(). Setting the text clears styles and links.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QString& text, QWidget* parent = nullptr);

    // Labels' texts drawn on a worker thread before the labels are made.
    // Opening the fonts a script needs is the costliest part of a process's
    // first frame; a label of that frame given its text with such a drawing
    // copies it while it shows that text, in that font and colour, at that
    // size and alignment, and lays the text out itself once anything differs.
    struct DrawnAhead {
        QString text;
        QFont font;
        QColor color;
        QSize size;
        Qt::Alignment alignment;
        // Set by drawAhead: the screen's pixel ratio, and the drawings of
        // every text of the call, this one at `index`.
        qreal ratio = 1;
        std::shared_future<std::vector<QImage>> drawings{};
        int index = 0;
    };
    // Draws the texts, in order, on one worker thread (which opens each font
    // once for all of them). With a `keptIn` file, the drawings an earlier
    // call kept there are read back instead when they are of the same texts,
    // in the same fonts, colours, sizes, alignments and pixel ratio, drawn by
    // the same Qt with the same fonts installed; otherwise the texts are drawn
    // and kept there for the next call.
    static std::vector<DrawnAhead> drawAhead(std::vector<DrawnAhead> texts, const QString& keptIn = {});

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setText(const QString& text, DrawnAhead drawn);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    // 1: a single line; 0: as many lines as the text needs.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);

    void addAttributes(int start, int length, const QColor& color,
                       const std::optional<QFont>& font = std::nullopt);
    // Links are drawn in the colour given to their range, else in linkColor().
    void addLink(int start, int length, const QString& payload);
    QStringList linkPayloads() const;
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& color);

    QSize sizeThatFits(const QSize& size) const;
    void sizeToFit();

signals:
    void linkTapped(const QString& payload);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Span {
        int start, length;
        std::optional<QColor> color;
        std::optional<QFont> font;
        int link = -1; // index into m_links
    };
    void render();

    QString m_text;
    QColor m_color = Qt::black;
    QColor m_linkColor{0x00, 0x7A, 0xFF};
    int m_lines = 1;
    std::vector<Span> m_spans;
    QStringList m_links;
    DrawnAhead m_drawn;
};

} // namespace platform
