#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// One album of a theme list, a search result or an artbook.
class LMRSearchResultListModel : public records::Record<LMRSearchResultListModel> {
public:
    static constexpr const char* ClassName = "LMRSearchResultListModel";
    static const records::Fields<LMRSearchResultListModel>& fields();

    LMRSearchResultListModel() = default;
    explicit LMRSearchResultListModel(const QVariantMap& json) { initWithModel(json); }

    QString title;
    core::AlbumId dataID; // as the server sent it: handed on and sent back as lastId
    QStringList imagesArray;
    QString pan;
    QString panPw;
    qint64 postTime = 0;
    QString cp;
};

using LMRSearchResultListModelPtr = std::shared_ptr<LMRSearchResultListModel>;
