#include "CommunityRoutes.h"

#include "shell/Routes.h"

namespace community::routes {

void pushOtherUserCenter(QWidget* from, qint64 uid) {
    // The page is made by name until it is written in this library.
    shell::routes::push(from, shell::routes::make(shell::routes::OtherUserPage{uid}));
}

} // namespace community::routes
