/*
 * Maps the JSON keys id (as an integer id), title and image onto the record's activity id, title
 * and cover image.
 */
#include "LMRActivityLikedModel.h"

const records::Fields<LMRActivityLikedModel>& LMRActivityLikedModel::fields() {
    using namespace records;
    using R = LMRActivityLikedModel;
    static const Fields<R> table{
        id("id", &R::aid, IdForm::Integer),
        text("title", &R::title),
        text("image", &R::coverImage),
    };
    return table;
}
