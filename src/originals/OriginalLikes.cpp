#include "OriginalLikes.h"

#include "core/Coerce.h"
#include "core/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRAnimateHelper.h"

namespace originals {

FlippedLike flipLike(bool liked, const QString& countText) {
    const qint64 shown = coerce::toInt(countText.mid(1));
    FlippedLike flipped;
    flipped.liked = !liked;
    flipped.count = flipped.liked ? shown + 1 : qMax<qint64>(shown - 1, 0);
    return flipped;
}

QString smallHeart(bool liked) {
    return liked ? QStringLiteral("liked-red-small") : QStringLiteral("liked-gray-small");
}

void likeTapped(QWidget* card, QWidget* heart, const std::function<bool()>& take) {
    if (!FunctionBase::login()) {
        presentLoginViewController(card);
        return;
    }
    if (take && take()) LMRAnimateHelper::springWithView(heart, 0.5);
}

} // namespace originals
