#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// One album of a theme list, a search result or an artbook.
class LMRSearchResultListModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMRSearchResultListModel";

    LMRSearchResultListModel() = default;
    explicit LMRSearchResultListModel(const QVariantMap& json) { initWithModel(json); }
    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    QString title;
    QVariant dataID; // as the server sent it: handed on and sent back as lastId
    QStringList imagesArray;
    QString pan;
    QString panPw;
    qint64 postTime = 0;
    QString cp;
};

using LMRSearchResultListModelPtr = std::shared_ptr<LMRSearchResultListModel>;
