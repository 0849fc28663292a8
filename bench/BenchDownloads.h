#pragma once

#include "pictures/LMRDownloadListModel.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace benchdownloads {

// A download list of `count` albums of ten pages each, as a long-time user
// has it: two in three done, the others interrupted.
inline QList<LMRDownloadListModelPtr> makeRecords(int count) {
    QList<LMRDownloadListModelPtr> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        QVariantList images;
        for (int k = 1; k < 10; ++k)
            images.append(QStringLiteral("http://127.0.0.1:1/pics/%1-p%2.jpg").arg(i).arg(k));
        auto r = std::make_shared<LMRDownloadListModel>(QVariantMap{
            {QStringLiteral("id"), QString::number(100000 + i)},
            {QStringLiteral("title"), QStringLiteral("图集 %1").arg(i)},
            {QStringLiteral("coverImage"), QStringLiteral("http://127.0.0.1:1/pics/%1-cover.jpg").arg(i)},
            {QStringLiteral("fileName"), QStringLiteral("album_%1").arg(100000 + i)},
            {QStringLiteral("images"), images}});
        r->setStatus(i % 3 == 0 ? LMRDownloadStatusInterrupted : LMRDownloadStatusDone);
        records.append(r);
    }
    return records;
}

} // namespace benchdownloads
