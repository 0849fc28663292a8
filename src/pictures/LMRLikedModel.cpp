/*
 * Gives the field tables that map JSON keys to members for the two liked-album records. Both read
 * "id", but into different members: the device record takes it as the album id in text form, while
 * the server item keeps it as its own key and reads the album from "pid" as an integer.
 */
#include "LMRLikedModel.h"

const records::Fields<LMRLikedModel>& LMRLikedModel::fields() {
    using namespace records;
    using R = LMRLikedModel;
    static const Fields<R> table{
        id("id", &R::dataID, IdForm::Text),
        text("title", &R::title),
        text("coverImage", &R::coverImage),
        boolean("guessCollection", &R::guessCollection),
        text("pan", &R::pan),
        text("panPw", &R::panPw),
    };
    return table;
}

const records::Fields<LMRLikedAlbumModel>& LMRLikedAlbumModel::fields() {
    using namespace records;
    using R = LMRLikedAlbumModel;
    static const Fields<R> table{
        text("id", &R::aid),       id("pid", &R::pid, IdForm::Integer),
        text("title", &R::title),  text("coverImage", &R::coverImage),
        integer("like", &R::like),
    };
    return table;
}
