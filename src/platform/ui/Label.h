#pragma once

#include <QLabel>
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

    QString text() const { return m_text; }
    void setText(const QString& text);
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
};

} // namespace platform
