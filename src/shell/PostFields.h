#pragma once

#include "core/Ids.h"
#include "core/RecordFields.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace shell {

// An avatar's address, or the bundled "avatar-default" when the server sends
// none (nothing, an empty value or an empty text).
QString avatarOrDefault(const QVariant& value);

// What every post of the daily wall and every original painting carries,
// under the same keys in JSON and in archives. The records derive from it;
// each names its own id.
struct Post {
    QString picture; // its file name carries the size: _w<width>_h<height>_s<bytes>
    qint64 createTime = 0;
    core::UserId uid;
    QString avatar; // "avatar-default" when the server sends none
    QString nickname;
    QString content; // topics and tags stand between two marks, "#" or "＃"
    qint64 liked = 0;
    qint64 likedNum = 0;
};

// The field table of a post: its id row, then the rows of Post (picture,
// createTime, uid as a number, avatar or the default, nickname, content,
// liked, likedNum), then the rows its kind adds, in that order.
template <class R>
requires std::derived_from<R, Post> records::Fields<R>
postFields(records::Field<R> idRow, std::initializer_list<records::Field<R>> more) {
    using namespace records;
    std::vector<Field<R>> rows{
        std::move(idRow),
        Field<R>(text("picture", &Post::picture)),
        Field<R>(integer("createTime", &Post::createTime)),
        Field<R>(id("uid", &Post::uid, IdForm::Integer)),
        Field<R>(text("avatar", &Post::avatar, &avatarOrDefault)),
        Field<R>(text("nickname", &Post::nickname)),
        Field<R>(text("content", &Post::content)),
        Field<R>(integer("liked", &Post::liked)),
        Field<R>(integer("likedNum", &Post::likedNum)),
    };
    rows.insert(rows.end(), more);
    return Fields<R>(std::move(rows));
}

} // namespace shell
