/*
 * Declares one theme record with its JSON-built fields and the three types that decide what a tap
 * does.
 */
#pragma once

#include "core/RecordFields.h"

#include <QString>
#include <QVariantMap>
#include <memory>

// A type outside these three opens nothing when tapped and shows no lock.
enum LMRTagType { LMRTagTypeOpen = 1, LMRTagTypeSignIn = 2, LMRTagTypeCollection = 3 };

// One theme of the themes grid; cached as an array under KeyTags.
class LMRTagsModel : public records::Record<LMRTagsModel> {
public:
    static constexpr const char* ClassName = "LMRTagsModel";
    static const records::Fields<LMRTagsModel>& fields();

    LMRTagsModel() = default;
    explicit LMRTagsModel(const QVariantMap& json) { initWithModel(json); }

    QString tid;
    QString name;
    QString coverImage;
    qint64 type = 0;
};

using LMRTagsModelPtr = std::shared_ptr<LMRTagsModel>;
