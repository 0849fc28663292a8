/*
 * Finds topics by pairing the positions of mark characters in order, and styles each one on a
 * label as a coloured, linked range. The keyword helpers strip a topic's two marks before
 * comparing.
 */
#include "TopicLinks.h"

#include "Palette.h"
#include "platform/ui/Label.h"

namespace shell::topics {

namespace {
bool isMark(QChar c) {
    return c == QLatin1Char('#') || c == QChar(0xFF03);
}
} // namespace

QList<Topic> topicsOf(const QString& text) {
    QList<int> marks;
    for (int i = 0; i < text.size(); ++i)
        if (isMark(text.at(i))) marks << i;
    QList<Topic> out;
    for (int p = 0; p + 1 < marks.size(); p += 2) {
        // The slice runs from one mark through its partner, both included: in "a #x# b" the marks
        // at 2 and 4 give "#x#", length 3.
        const QString topic = text.mid(marks[p], marks[p + 1] - marks[p] + 1);
        const int at = int(text.indexOf(topic, 0, Qt::CaseInsensitive));
        out.append({topic, at, int(topic.size())});
    }
    return out;
}

int markTopics(platform::Label* label) {
    if (!label) return 0;
    const QString text = label->text();
    label->setText(text);
    const QList<Topic> topics = topicsOf(text);
    for (const Topic& t : topics) {
        label->addAttributes(t.start, t.length, palette::Topic, palette::systemFont(palette::TextSize::Body));
        label->addLink(t.start, t.length, t.text);
    }
    return int(topics.size());
}

QString topicOfKeyword(const QString& keyword) {
    if (keyword.size() < 2) return {};
    // Drops only the first and last characters, whatever they are.
    return keyword.mid(1, keyword.size() - 2);
}

bool namesScreenTitle(const QString& topic, const QString& title) {
    if (title.size() < 2 || topic.size() < 2) return false;
    return topicOfKeyword(topic) == topicOfKeyword(title);
}

} // namespace shell::topics
