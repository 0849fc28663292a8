/*
 * Maps the JSON keys of a message item onto LMRMessageListModel's members, converting role, type
 * and height on the way in, and computes comment row heights from the screen width.
 */
#include "LMRMessageListModel.h"

#include "core/Coerce.h"
#include "platform/base/Geometry.h"
#include "shell/Function.h"

namespace {
qint64 roleOfJson(const QVariant& v) {
    return LMRMessageListModel::userRoleWithString(coerce::toString(v));
}
qint64 typeOfJson(const QVariant& v) {
    return LMRMessageListModel::messageTypeWithString(coerce::toString(v));
}
// The server sends a whole number when it sends one at all.
double heightOfJson(const QVariant& v) {
    return double(coerce::toInt(v));
}
} // namespace

const records::Fields<LMRMessageListModel>& LMRMessageListModel::fields() {
    using namespace records;
    using M = LMRMessageListModel;
    // Built once; each entry pairs a JSON key with a member, and role, type and contentHeight
    // first pass through the converters above.
    static const Fields<M> table{
        id("id", &M::Id),
        id("pid", &M::pid),
        id("uid", &M::uid, IdForm::Integer),
        text("avatar", &M::avatar),
        text("nickname", &M::nickname),
        text("content", &M::content),
        text("picture", &M::picture),
        integer("role", &M::role, &roleOfJson),
        integer("timestamp", &M::timestamp),
        number("contentHeight", &M::contentHeight, &heightOfJson),
        integer("type", &M::type, &typeOfJson),
    };
    return table;
}

qint64 LMRMessageListModel::userRoleWithString(const QString& role) {
    // Any text other than exactly "painter", empty or differently cased included, gives 0.
    return role == QLatin1String("painter") ? 1 : 0;
}

qint64 LMRMessageListModel::messageTypeWithString(const QString& type) {
    if (type == QLatin1String("paint")) return LMRMessageTypePainting;
    if (type == QLatin1String("article")) return LMRMessageTypeArticle;
    // Unknown or missing types all become daily.
    return LMRMessageTypeDaily;
}

double LMRMessageListModel::commentContentWidth() {
    // For example, on a screen 375 wide the text wraps at 237.
    return platform::Screen::width() - 138;
}

double LMRMessageListModel::commentRowHeight(const QString& content) {
    // For example, text measuring 36 high at 13 pt gives a row 97 high.
    return Function::textHeight(content, 13, commentContentWidth()) + 61;
}
