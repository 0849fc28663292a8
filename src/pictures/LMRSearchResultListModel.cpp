/*
 * Maps the album's JSON keys onto its members; the table is built once, on the first call, and
 * shared by every later call.
 */
#include "LMRSearchResultListModel.h"

const records::Fields<LMRSearchResultListModel>& LMRSearchResultListModel::fields() {
    using namespace records;
    using R = LMRSearchResultListModel;
    static const Fields<R> table{
        text("title", &R::title), id("id", &R::dataID),     texts("images", &R::imagesArray),
        text("pan", &R::pan),     text("panPw", &R::panPw), integer("postTime", &R::postTime),
        text("cp", &R::cp),
    };
    return table;
}
