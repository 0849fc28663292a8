/*
 * Declares how the album reply's keys fill the detail record, keeping only the text entries of the
 * image list.
 */
#include "LMRPhotoDetailModel.h"

namespace {
// The text elements of a list; anything else in it is not an address.
QStringList urlList(const QVariant& value) {
    QStringList out;
    for (const QVariant& v : value.toList())
        if (v.typeId() == QMetaType::QString) out << v.toString();
    return out;
}
} // namespace

const records::Fields<LMRPhotoDetailModel>& LMRPhotoDetailModel::fields() {
    using namespace records;
    using R = LMRPhotoDetailModel;
    // Built once, on the first call, and shared by every later call.
    static const Fields<R> table{
        id("id", &R::dataID, IdForm::Text),
        text("title", &R::title),
        text("coverImage", &R::coverImage),
        integer("like", &R::like),
        integer("liked", &R::liked),
        text("fileName", &R::fileName),
        texts("images", &R::imageURLs, &urlList),
        text("pan", &R::pan),
        text("panPw", &R::panPw),
        text("cp", &R::cp),
    };
    return table;
}
