#include "platform/ui/Label.h"

#include "platform/base/DataFolder.h"

#include <QDataStream>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <cstring>
#include <set>
#include <sys/stat.h>

namespace platform {

Label::Label(QWidget* parent) : QLabel(parent) {
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString& href) {
        bool ok = false;
        const int i = href.toInt(&ok);
        if (ok && i >= 0 && i < m_links.size()) emit linkTapped(m_links.at(i));
    });
    setTextColor(m_color);
}

Label::Label(const QString& text, QWidget* parent) : Label(parent) {
    setText(text);
}

void Label::setText(const QString& text) {
    m_text = text;
    m_spans.clear();
    m_links.clear();
    m_drawn = {};
    render();
}

void Label::setText(const QString& text, DrawnAhead drawn) {
    setText(text);
    if (drawn.text == text && drawn.drawings.valid()) m_drawn = std::move(drawn);
}

namespace {

// Changes whenever fonts are installed or removed or the font configuration
// changes: the modification times of fontconfig's caches and configuration,
// and of the usual font folders. Cheap (a few stat calls), so that a launch
// can tell whether drawings kept from an earlier one still hold without
// loading the font database.
QByteArray installedFontsStamp() {
    const QByteArray home = qgetenv("HOME");
    const QByteArray cache =
        qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") ? home + "/.cache" : qgetenv("XDG_CACHE_HOME");
    const QByteArray config =
        qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME") ? home + "/.config" : qgetenv("XDG_CONFIG_HOME");
    QByteArray stamp;
    for (const QByteArray& path :
         {QByteArray("/var/cache/fontconfig"), cache + "/fontconfig", QByteArray("/etc/fonts"),
          QByteArray("/etc/fonts/conf.d"), config + "/fontconfig", QByteArray("/usr/share/fonts"),
          QByteArray("/usr/local/share/fonts"), home + "/.local/share/fonts", home + "/.fonts"}) {
        struct stat info {};
        if (::stat(path.constData(), &info) == 0)
            stamp += QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                     QByteArray::number(qint64(info.st_mtim.tv_nsec));
        stamp += ';';
    }
    return stamp;
}

// What the drawings of `texts` depend on, as the kept file names it.
QByteArray drawingsKey(const std::vector<Label::DrawnAhead>& texts) {
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << QByteArray(qVersion()) << QGuiApplication::platformName() << installedFontsStamp();
    for (const Label::DrawnAhead& text : texts)
        out << text.text << text.font.toString() << text.color.rgba() << text.size << int(text.alignment)
            << text.ratio;
    return key;
}

constexpr quint32 kKeptMagic = 0x4c444131; // "LDA1"
constexpr qint64 kKeptLimit = 8 << 20;

// The pixel size of a text's drawing, as drawAhead makes it.
QSize drawingSize(const Label::DrawnAhead& text) {
    return text.size * text.ratio;
}

// The drawings kept in `path` for the texts of `key`, or nothing when the
// file is missing, damaged or of other texts.
std::optional<std::vector<QImage>> readKept(const QString& path, const QByteArray& key,
                                            const std::vector<Label::DrawnAhead>& texts) {
    QFile file;
    if (!DataFolder::openFile(file, path, kKeptLimit)) return std::nullopt;
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    QByteArray keptKey;
    in >> magic >> keptKey;
    if (in.status() != QDataStream::Ok || magic != kKeptMagic || keptKey != key) return std::nullopt;
    std::vector<QImage> drawings;
    for (const Label::DrawnAhead& text : texts) {
        QByteArray pixels;
        in >> pixels;
        QImage drawing(drawingSize(text), QImage::Format_ARGB32_Premultiplied);
        if (in.status() != QDataStream::Ok || drawing.isNull() || pixels.size() != drawing.sizeInBytes())
            return std::nullopt;
        std::memcpy(drawing.bits(), pixels.constData(), size_t(pixels.size()));
        drawing.setDevicePixelRatio(text.ratio);
        drawings.push_back(std::move(drawing));
    }
    return drawings;
}

// Drawn again when lost, so the write does not wait for the disk.
void keep(const QString& path, const QByteArray& key, const std::vector<QImage>& drawings) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kKeptMagic << key;
    for (const QImage& drawing : drawings)
        out << QByteArray::fromRawData(reinterpret_cast<const char*>(drawing.constBits()),
                                       drawing.sizeInBytes());
    if (out.status() == QDataStream::Ok)
        DataFolder::writeFile(path, bytes, {}, DataFolder::Sync::NoWait);
}

std::vector<QImage> draw(const std::vector<Label::DrawnAhead>& texts) {
    std::vector<QImage> out;
    for (const Label::DrawnAhead& text : texts) {
        QImage picture(drawingSize(text), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(text.ratio);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setFont(text.font);
        painter.setPen(text.color);
        // The flags a label lays plain text out with.
        painter.drawText(QRect(QPoint(0, 0), text.size),
                         int(text.alignment) | Qt::TextExpandTabs | Qt::TextForceLeftToRight, text.text);
        painter.end();
        out.push_back(std::move(picture));
    }
    return out;
}

} // namespace

std::vector<Label::DrawnAhead> Label::drawAhead(std::vector<DrawnAhead> texts, const QString& keptIn) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    for (DrawnAhead& text : texts)
        text.ratio = ratio;
    const std::shared_future<std::vector<QImage>> drawings =
        std::async(std::launch::async, [texts, keptIn] {
            if (keptIn.isEmpty()) return draw(texts);
            // Drawing the first text in a script opens the font database and
            // the script's font: most of a launch's first frame.
            const QByteArray key = drawingsKey(texts);
            if (auto kept = readKept(keptIn, key, texts)) return std::move(*kept);
            std::vector<QImage> drawn = draw(texts);
            keep(keptIn, key, drawn);
            return drawn;
        }).share();
    for (size_t i = 0; i < texts.size(); ++i) {
        texts[i].drawings = drawings;
        texts[i].index = int(i);
    }
    return texts;
}

void Label::paintEvent(QPaintEvent* event) {
    if (m_drawn.drawings.valid()) {
        if (m_drawn.text == m_text && m_spans.empty() && m_drawn.size == size() && m_drawn.font == font() &&
            m_drawn.color == m_color && m_drawn.alignment == alignment() &&
            m_drawn.ratio == devicePixelRatioF() && isEnabled() && layoutDirection() == Qt::LeftToRight &&
            contentsRect() == rect()) {
            QPainter painter(this);
            painter.drawImage(QPoint(0, 0), m_drawn.drawings.get().at(size_t(m_drawn.index)));
            return;
        }
        m_drawn = {};
    }
    QLabel::paintEvent(event);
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
    setWordWrap(lines != 1);
}

void Label::setLinkColor(const QColor& color) {
    m_linkColor = color;
    render();
}

void Label::addAttributes(int start, int length, const QColor& color, const std::optional<QFont>& font) {
    m_spans.push_back({start, length, color, font, -1});
    render();
}

void Label::addLink(int start, int length, const QString& payload) {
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
        if (link >= 0 && !color) color = m_linkColor;
        if (color) style += QStringLiteral("color:%1;").arg(color->name(QColor::HexRgb));
        if (font)
            style += QStringLiteral("font-size:%1px;font-weight:%2;")
                         .arg(font->pixelSize() > 0 ? font->pixelSize() : qRound(font->pointSizeF()))
                         .arg(font->bold() ? 700 : 400);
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
    if (m_lines == 1 || size.width() <= 0) return sizeHint();
    return QSize(qMin(size.width(), sizeHint().width()), heightForWidth(size.width()));
}

void Label::sizeToFit() {
    resize(sizeThatFits(QSize(width(), 0)));
}

} // namespace platform
