#include "CommunityRoutes.h"

#include "LMRMessageListModel.h"
#include "shell/Routes.h"

namespace community::routes {

void pushOtherUserCenter(QWidget* from, qint64 uid) {
    shell::routes::push(from, shell::routes::make(shell::routes::OtherUserPage{uid}));
}

void pushNamed(QWidget* from, const QString& name, const QVariantMap& args) {
    shell::routes::push(from, shell::routes::makeNamed(name, args));
}

QString messageWorkScreenName(qint64 type) {
    switch (type) {
    case LMRMessageTypePainting:
        return QLatin1String(shell::routes::PaintingDetail::kName);
    case LMRMessageTypeArticle:
        return QLatin1String(shell::routes::NewsArticle::kName);
    default:
        return QStringLiteral("LMRDalilyDetailViewController");
    }
}

void pushMessageWork(QWidget* from, const LMRMessageListModel& item) {
    pushNamed(from, messageWorkScreenName(item.type), {{QStringLiteral("pid"), item.pid}});
}

} // namespace community::routes
