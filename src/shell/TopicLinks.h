#pragma once

#include <QList>
#include <QString>

namespace platform {
class Label;
}

// Topics written into a post's text between two marks, "#" or the full-width
// "＃" (a pair may mix them): marks pair up in order, first with second, third
// with fourth, and a last unpaired mark is ignored. Each topic is styled and
// made a link at its first case-insensitive occurrence in the text, the link
// carrying the topic with its marks.
namespace shell::topics {

struct Topic {
    QString text; // with its two marks
    int start = 0;
    int length = 0;
};

// The topics of `text`, in text order, each at its first occurrence.
QList<Topic> topicsOf(const QString& text);

// Styles the topics of the label's text (the topic colour, 14 pt) and makes
// them links; returns how many there are.
int markTopics(platform::Label* label);

// A topic link that stands for the screen titled `title`: both compared
// without their first and last character. A title under two characters names
// no topic.
bool namesScreenTitle(const QString& topic, const QString& title);

// The topic a keyword names: the keyword less its two marks; empty when the
// keyword is under two characters.
QString topicOfKeyword(const QString& keyword);

} // namespace shell::topics
