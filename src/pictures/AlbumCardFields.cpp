#include "AlbumCardFields.h"

namespace pictures {

const records::Fields<AlbumCardFields>& AlbumCardFields::cardFields() {
    using namespace records;
    using R = AlbumCardFields;
    // The counts stay the texts the server sent.
    static const Fields<R> table{
        text("title", &R::title),
        id("id", &R::dataID, IdForm::Text),
        text("coverImage", &R::coverImage),
        text("count", &R::count),
        text("like", &R::like),
        integer("liked", &R::liked),
    };
    return table;
}

} // namespace pictures
