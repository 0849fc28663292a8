/*
 * Names one screen by a string literal through four shell and community calls, while including
 * only community/Thread.h, which brings in shell/Tabs.h.
 */
#include "community/Thread.h"

// ScreenRegistry::make( in a comment names nothing.
void openByName() {
    shell::ScreenRegistry::make(QStringLiteral("LMRLikedViewController"));
    community::routes::pushNamed(nullptr, QStringLiteral("LMRLikedViewController"), {});
    shell::routes::push(nullptr, shell::routes::make(shell::routes::LikedAlbums{}));
    shell::describeScreen(nullptr, QStringLiteral("LMRLikedViewController"), {});
}
