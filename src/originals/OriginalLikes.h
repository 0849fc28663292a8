#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

class QWidget;

namespace originals {

// A like flipped on the count a "+N" label shows: one more when it becomes
// liked, one less when it stops, never below 0.
struct FlippedLike {
    bool liked = false;
    qint64 count = 0;
    QString countText() const { return QStringLiteral("+%1").arg(count); }
};
FlippedLike flipLike(bool liked, const QString& countText);

// The small heart of a card: red when liked, grey otherwise.
QString smallHeart(bool liked);

// A card's like tap: signed out, the sign-in screen is presented over the
// card's screen and nothing else happens; signed in, `take` acts on the like
// and, when it did, `heart` springs from half its size.
void likeTapped(QWidget* card, QWidget* heart, const std::function<bool()>& take);

} // namespace originals
