/*
 * The field table records::Record uses to read and write the three text fields under the keys
 * image, name and author.
 */
#include "LMROpenScreenModel.h"

const records::Fields<LMROpenScreenModel>& LMROpenScreenModel::fields() {
    using namespace records;
    using R = LMROpenScreenModel;
    static const Fields<R> table{
        text("image", &R::image),
        text("name", &R::name),
        text("author", &R::author),
    };
    return table;
}
