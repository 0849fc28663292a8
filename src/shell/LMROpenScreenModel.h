#pragma once

#include "platform/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>

// The start-screen picture of the next launch: its URL, name and author, as
// the server describes it; archived under KeyOpenScreen.
class LMROpenScreenModel : public platform::Codable {
public:
    static constexpr const char* ClassName = "LMROpenScreenModel";
    LMROpenScreenModel() = default;
    explicit LMROpenScreenModel(const QVariantMap& json) { initWithModel(json); }

    void initWithModel(const QVariantMap& json);
    static void registerForArchiving();

    QString className() const override { return ClassName; }
    void encodeWithCoder(platform::KeyedEncoder& coder) const override;
    void initWithCoder(const platform::KeyedDecoder& coder) override;

    QString image;
    QString name;
    QString author;
};

using LMROpenScreenModelPtr = std::shared_ptr<LMROpenScreenModel>;
