#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariantMap>

// The start-screen picture of the next launch: its URL, name and author, as
// the server describes it; archived under KeyOpenScreen.
class LMROpenScreenModel : public records::Record<LMROpenScreenModel> {
public:
    static constexpr const char* ClassName = "LMROpenScreenModel";
    static const records::Fields<LMROpenScreenModel>& fields();
    LMROpenScreenModel() = default;
    explicit LMROpenScreenModel(const QVariantMap& json) { initWithModel(json); }

    QString image;
    QString name;
    QString author;
};

using LMROpenScreenModelPtr = std::shared_ptr<LMROpenScreenModel>;
