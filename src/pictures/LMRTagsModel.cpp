/*
 * Maps a theme's JSON keys onto its fields once; the server's "id" becomes tid and "type" an
 * integer.
 */
#include "LMRTagsModel.h"

const records::Fields<LMRTagsModel>& LMRTagsModel::fields() {
    using namespace records;
    using R = LMRTagsModel;
    static const Fields<R> table{
        text("id", &R::tid),
        text("name", &R::name),
        text("coverImage", &R::coverImage),
        integer("type", &R::type),
    };
    return table;
}
