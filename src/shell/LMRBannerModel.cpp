/*
 * Maps JSON keys to banner fields in a table built once, on first call; the key "id" fills bid.
 */
#include "LMRBannerModel.h"

const records::Fields<LMRBannerModel>& LMRBannerModel::fields() {
    using namespace records;
    using R = LMRBannerModel;
    static const Fields<R> table{
        integer("type", &R::type),
        integer("id", &R::bid),
        text("coverImage", &R::coverImage),
        text("attr", &R::attr),
    };
    return table;
}
