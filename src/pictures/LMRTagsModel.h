#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>
#include <memory>

enum LMRTagType { LMRTagTypeOpen = 1, LMRTagTypeSignIn = 2, LMRTagTypeCollection = 3 };

// One theme of the themes grid; cached as an array under KeyTags.
class LMRTagsModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMRTagsModel";

    LMRTagsModel() = default;
    explicit LMRTagsModel(const QVariantMap& json) { initWithModel(json); }
    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    QString tid;
    QString name;
    QString coverImage;
    qint64 type = 0;
};

using LMRTagsModelPtr = std::shared_ptr<LMRTagsModel>;
