/*
 * Keeps the plain text, a list of styled spans and the link payloads, and rebuilds what the QLabel
 * shows on every change: plain text when there are no spans, otherwise generated rich text. Each
 * link becomes an anchor whose href is its payload's index in m_links, so linkActivated maps back
 * to the payload and the payload itself never enters the HTML. setText() clears spans and links
 * together, which keeps every span's link index valid.
 */
#include "platform/ui/Label.h"

#include <set>

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {
    // Links respond to the mouse, but the text cannot be selected.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    // Activated links come back through linkActivated instead of being opened.
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString& href) {
        bool ok = false;
        const int i = href.toInt(&ok);
        // Hrefs that are not numbers, or that fall outside m_links, are ignored.
        if (ok && i >= 0 && i < m_links.size()) emit linkTapped(m_links.at(i));
    });
    // Writes the default colour into the palette at construction.
    setTextColor(m_color);
}

Label::Label(const QString& text, QWidget* parent) : Label(parent) {
    setText(text);
}

void Label::setText(const QString& text) {
    m_text = text;
    m_spans.clear();
    m_links.clear();
    render();
}

void Label::setTextColor(const QColor& color) {
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    // Inside a list's viewport the foreground role is Text.
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
    render();
}

void Label::setNumberOfLines(int lines) {
    m_lines = lines;
    // Any value other than 1 turns word wrap on.
    setWordWrap(lines != 1);
}

void Label::setLinkColor(const QColor& color) {
    m_linkColor = color;
    render();
}

void Label::addAttributes(int start, int length, const QColor& color, const std::optional<QFont>& font) {
    // Spans keep the order in which they were added; where spans overlap, the later one's colour
    // and font win.
    m_spans.push_back({start, length, color, font, -1});
    render();
}

void Label::addLink(int start, int length, const QString& payload) {
    // Every call appends a payload, even a duplicate, and the span stores its index.
    m_links << payload;
    m_spans.push_back({start, length, std::nullopt, std::nullopt, int(m_links.size()) - 1});
    render();
}

QStringList Label::linkPayloads() const {
    return m_links;
}

void Label::render() {
    if (m_spans.empty()) {
        setTextFormat(Qt::PlainText);
        QLabel::setText(m_text);
        return;
    }
    // Cut the text wherever a range starts or ends; style each piece by the
    // ranges that cover it.
    std::set<int> cuts{0, int(m_text.size())};
    for (const Span& s : m_spans) {
        cuts.insert(qBound(0, s.start, int(m_text.size())));
        cuts.insert(qBound(0, s.start + s.length, int(m_text.size())));
    }
    // pre-wrap keeps runs of spaces that HTML would otherwise collapse.
    QString html = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    for (auto it = cuts.begin(); std::next(it) != cuts.end(); ++it) {
        const int a = *it, b = *std::next(it);
        std::optional<QColor> color;
        std::optional<QFont> font;
        int link = -1;
        for (const Span& s : m_spans)
            if (s.start <= a && b <= s.start + s.length) {
                if (s.color) color = s.color;
                if (s.font) font = s.font;
                if (s.link >= 0) link = s.link;
            }
        QString style;
        // The link colour applies only where no covering span gave a colour.
        if (link >= 0 && !color) color = m_linkColor;
        if (color) style += QStringLiteral("color:%1;").arg(color->name(QColor::HexRgb));
        if (font)
            style += QStringLiteral("font-size:%1px;font-weight:%2;")
                         .arg(font->pixelSize() > 0 ? font->pixelSize() : qRound(font->pointSizeF()))
                         .arg(font->bold() ? 700 : 400);
        // Escaping makes markup characters in the text show literally.
        QString piece = m_text.mid(a, b - a).toHtmlEscaped().replace('\n', QStringLiteral("<br/>"));
        if (link >= 0)
            piece = QStringLiteral("<a href=\"%1\" style=\"text-decoration:none;%2\">%3</a>")
                        .arg(link)
                        .arg(style, piece);
        else if (!style.isEmpty())
            piece = QStringLiteral("<span style=\"%1\">%2</span>").arg(style, piece);
        html += piece;
    }
    html += QStringLiteral("</span>");
    setTextFormat(Qt::RichText);
    QLabel::setText(html);
}

QSize Label::sizeThatFits(const QSize& size) const {
    // A single-line label, or one given no width, gets its natural size.
    if (m_lines == 1 || size.width() <= 0) return sizeHint();
    // The width is capped at the given width, and the height is the one that wraps at that width.
    return QSize(qMin(size.width(), sizeHint().width()), heightForWidth(size.width()));
}

void Label::sizeToFit() {
    // Keeps the current width and fits the height to it.
    resize(sizeThatFits(QSize(width(), 0)));
}

} // namespace platform
