#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <vector>

namespace shell {

// An avatar's address, or the bundled "avatar-default" when the server sends
// none (nothing, an empty value or an empty text).
QString avatarOrDefault(const QVariant& value);

// The field table of a post of the daily wall or an original painting: its id
// row, then what every post carries (picture, createTime, uid as a number,
// avatar or the default, nickname, content, liked, likedNum), then the rows
// its kind adds, in that order.
template <class R>
records::Fields<R> postFields(records::Field<R> idRow, std::initializer_list<records::Field<R>> more) {
    using namespace records;
    std::vector<Field<R>> rows{
        std::move(idRow),
        text("picture", &R::picture),
        integer("createTime", &R::createTime),
        id("uid", &R::uid, IdForm::Integer),
        text("avatar", &R::avatar, &avatarOrDefault),
        text("nickname", &R::nickname),
        text("content", &R::content),
        integer("liked", &R::liked),
        integer("likedNum", &R::likedNum),
    };
    rows.insert(rows.end(), more);
    return Fields<R>(std::move(rows));
}

} // namespace shell
