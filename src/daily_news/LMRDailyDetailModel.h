#pragma once

#include "core/RecordFields.h"
#include "shell/PostFields.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// One daily post as its detail page shows it. Fetched anew for every post
// shown; no cache holds it. `oid` is the same value as a list post's `Id`.
class LMRDailyDetailModel : public records::Record<LMRDailyDetailModel>, public shell::Post {
public:
    static constexpr const char* ClassName = "LMRDailyDetailModel";
    static const records::Fields<LMRDailyDetailModel>& fields();

    LMRDailyDetailModel() = default;
    explicit LMRDailyDetailModel(const QVariantMap& json) { initWithModel(json); }

    // The picture's height at `width`; `width` itself when the picture's URL
    // gives no usable size.
    double pictureHeightAt(double width) const;
    // Who liked the post, each an object with `avatar` and `role`; anything
    // else in the list is skipped.
    QList<QVariantMap> likedUserList() const;

    core::PostId oid;
    qint64 author = 0;
    QVariant likedUsers; // as the server sent it
};

using LMRDailyDetailModelPtr = std::shared_ptr<LMRDailyDetailModel>;
