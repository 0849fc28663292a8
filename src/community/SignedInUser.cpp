/*
 * Implements the community helpers around the signed-in user's record: refreshing it from the
 * public profile, taking spent tickets off the balance, the guess entry's red dot, and picking a
 * painting to upload. The refresh copies the record handle at send time into its answer handler.
 * The answer is then written through that handle's change, which is how a late answer is kept
 * apart from whoever is signed in by then.
 */
#include "SignedInUser.h"

#include "LMRConnectionHelper.h"
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/SignedInRecord.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Images.h"
#include "platform/base/Scheduler.h"
#include "platform/services/Services.h"
#include "platform/ui/ViewController.h"
#include "shell/Function.h"

namespace community {

void copyRefreshedFields(const LMRGetUserInfoModel& p, LMRUserInfoModel& u) {
    u.avatar = p.avatar;
    u.role = p.role;
    u.leveltitle = p.leveltitle;
    u.levelnum = p.levelnum;
    u.nickName = p.nickName;
    u.isSigned = p.isSigned;
    u.guess_pass = p.guess_pass;
    u.dailyCount = p.dailyCount;
    u.likedNum = p.likedNum;
    u.ticket = p.ticket;
    u.originalNum = p.originalNum;
    u.next_ticket = p.next_ticket;
    u.next_leveltitle = p.next_leveltitle;
}

bool refreshSignedInUser(QObject* context, std::function<void()> answered, requests::Failed failed) {
    // Copied by value into the answer handler below, so the reply is matched against the record
    // that existed when it was sent.
    const SignedInRecord sentFor = SignedInRecord::current();
    const LMRUserInfoModelPtr user = sentFor.user();
    // Signed out: nothing is sent, and the caller learns it from the false result.
    if (!user) return false;
    LMRConnectionHelper::getUserinfo(
        user->uid,
        [sentFor, answered](const LMRGetUserInfoModelPtr& profile) {
            sentFor.change([&](LMRUserInfoModel& record) { copyRefreshedFields(*profile, record); });
            // Runs after change has returned, so the caller can already read any copied fields.
            if (answered) answered();
        },
        std::move(failed), context);
    return true;
}

void ticketsChanged(const SignedInRecord& who, qint64 spent) {
    if (!who.isCurrent()) return;
    if (spent > 0)
        who.change([spent](LMRUserInfoModel& user) { user.ticket = qMax<qint64>(0, user.ticket - spent); });
    // This refresh has no context and no callbacks, so its answer only updates the record.
    refreshSignedInUser();
}

bool showsGuessRedDot() {
    return Function::isShowGuessRedDot();
}

void guessEntryTapped() {
    // Stores the tap moment, in seconds since the epoch after passing through Function::GMT8,
    // under KeyGuessTapGuessTime.
    CacheManager::saveValue(
        qlonglong(Function::GMT8(platform::Scheduler::instance().now()).toSecsSinceEpoch()),
        QLatin1String(LMRConstant::KeyGuessTapGuessTime));
}

void pickPaintingForUpload(QWidget* presenter, std::function<void(const QByteArray& jpeg)> picked) {
    using platform::ImagePickerController;
    platform::ViewController* screen = Function::viewController(presenter);
    // The picker is parented to the enclosing screen when one is found, and to the presenter
    // widget otherwise.
    auto* picker = ImagePickerController::fromPhotoLibrary(
        screen ? static_cast<QObject*>(screen) : presenter,
        [picked](ImagePickerController* p, const platform::PickedMedia& media) {
            // Anything other than a loaded still picture returns early and leaves the picker open.
            if (media.mediaType != platform::MediaType::Image || media.originalImage.isNull()) return;
            // The library hands pictures over upright.
            const QByteArray jpeg = platform::Images::jpeg(media.originalImage, 100);
            // An encoding that produced no bytes also leaves the picker open and calls nothing.
            if (jpeg.isEmpty()) return;
            p->dismiss();
            if (picked) picked(jpeg);
        });
    picker->present(screen ? screen->view() : presenter);
}

} // namespace community
