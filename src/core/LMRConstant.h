/*
 * Gathers the texts the core shares: endpoint URLs, cache keys, comment-list selectors, request
 * and reply keys, image suffixes, folder names, notification names and the theme colour. Endpoint
 * functions join a host taken from the configuration with a fixed path at each call, so they are
 * functions rather than constants and follow the current configuration. Every other entry is an
 * inline constexpr character array, with one definition across all files that include the header.
 * It can be used where a const char* or a QLatin1String is wanted.
 */
#pragma once

#include <QString>

// The shared vocabulary of requests, caches and notifications. Endpoint URLs
// are built from the configured hosts; everything else is a fixed text.
namespace LMRConstant {

// Appends the path to the configured API base as it stands and adds no separator. Every path here
// therefore begins with a slash, and a base that ends in one gives two. A base B and "/user/login"
// give B followed by "/user/login".
QString apiURL(const char* path);
// Joins the same way as apiURL but against the configured web base; the web and legacy groups
// below go through it.
QString webURL(const char* path);

// Endpoints on the API host.
inline QString URLUserAtk() {
    // Nothing is cached: each call rebuilds the string from the configuration, so a caller that
    // keeps the result holds the host as it was when it asked.
    return apiURL("/user/atk");
}
inline QString URLUserGetUserInfo() {
    // Not the same path as URLUserUserinfo below; the two are separate strings and are sent as
    // written.
    return apiURL("/user/getUserInfo");
}
inline QString URLUserRegisterToken() {
    return apiURL("/user/registerToken");
}
// The /startup endpoints (open screen here, slider and banner below) all sit on the API host.
inline QString URLStartupOpenScreen() {
    return apiURL("/startup/openscreen");
}
inline QString URLUserSendCode() {
    return apiURL("/user/sendCode");
}
inline QString URLUserUserinfo() {
    return apiURL("/user/userinfo");
}
inline QString URLUserShippingAddress() {
    return apiURL("/user/shippingAddress");
}
inline QString URLPictureSpecial() {
    return apiURL("/picture/special");
}
inline QString URLPictureTheme() {
    return apiURL("/picture/theme");
}
inline QString URLPictureThemePicture() {
    return apiURL("/picture/themePicture");
}
inline QString URLPictureImageList() {
    return apiURL("/picture/imageList");
}
inline QString URLStartupSlider() {
    return apiURL("/startup/slider");
}
inline QString URLLikeMy() {
    return apiURL("/like/my");
}
inline QString URLLike() {
    return apiURL("/like");
}
inline QString URLUserLogin() {
    return apiURL("/user/login");
}
inline QString URLUserChannelLogin() {
    return apiURL("/user/channelLogin");
}
inline QString URLUserPhoneRegister() {
    // Gives the same URL as URLUserEmailRegister, so code that must tell phone and email
    // registration apart cannot do so by the endpoint.
    return apiURL("/user/register");
}
inline QString URLUserEmailRegister() {
    return apiURL("/user/register");
}
inline QString URLUserFindPassword() {
    return apiURL("/user/findPassword");
}
inline QString URLUserBind() {
    return apiURL("/user/bind");
}
inline QString URLUserUnbind() {
    return apiURL("/user/unbind");
}
inline QString URLCommentHistory() {
    return apiURL("/comment/history");
}
inline QString URLLikeHistory() {
    return apiURL("/like/history");
}
inline QString URLCommentMy() {
    return apiURL("/comment/my");
}
inline QString URLUserUpdateShippingAddress() {
    return apiURL("/user/updateShippingAddress");
}
inline QString URLPaintingOriginalList() {
    return apiURL("/painting/originalList");
}
inline QString URLPaintingUserOriginal() {
    return apiURL("/painting/userOriginal");
}
inline QString URLPaintingOriginalDetail() {
    return apiURL("/painting/originalDetail");
}
inline QString URLPaintingLiked() {
    return apiURL("/painting/liked");
}
inline QString URLPaintingHuatiList() {
    return apiURL("/painting/huatiList");
}
inline QString URLTopicGetHotTopic() {
    return apiURL("/topic/getHotTopic");
}
inline QString URLLikePaintingList() {
    return apiURL("/like/paintingList");
}
inline QString URLUserPainterInfo() {
    return apiURL("/user/painterInfo");
}
inline QString URLUserOriginalDelete() {
    return apiURL("/user/originalDelete");
}
inline QString URLUserUploadPicture() {
    return apiURL("/user/uploadPicture");
}
inline QString URLUserApplyPainting() {
    return apiURL("/user/applyPainting");
}
inline QString URLUserLeaderboard() {
    return apiURL("/user/leaderboard");
}
inline QString URLStartupBanner() {
    return apiURL("/startup/banner");
}
inline QString URLDailyWall() {
    return apiURL("/Daily/wall");
}
inline QString URLDailyAll() {
    return apiURL("/Daily/all");
}
inline QString URLDailyLeaderboard() {
    return apiURL("/Daily/leaderboard");
}
inline QString URLDailyDetail() {
    return apiURL("/Daily/detail");
}
inline QString URLDailyPost() {
    return apiURL("/Daily/post");
}
inline QString URLDailyDelete() {
    return apiURL("/Daily/delete");
}
inline QString URLDailyTipoff() {
    return apiURL("/Daily/tipoff");
}
inline QString URLDailyUser() {
    return apiURL("/daily/user");
}
inline QString URLUserUploadThumb() {
    return apiURL("/user/uploadThumb");
}
inline QString URLNewsMore() {
    return apiURL("/news/more");
}
inline QString URLComment() {
    return apiURL("/comment");
}
inline QString URLCommentAdd() {
    return apiURL("/comment/add");
}
inline QString URLCommentReport() {
    return apiURL("/comment/report");
}
inline QString URLActivityAll() {
    return apiURL("/Activity/all");
}
inline QString URLActivityDetail() {
    return apiURL("/activity/detail");
}
inline QString URLActivityLeaderboard() {
    return apiURL("/activity/leaderboard");
}
inline QString URLActivityGuessQuestion() {
    return apiURL("/activity/guessquestion");
}
inline QString URLActivityGuessAnswer() {
    return apiURL("/activity/guessanswer");
}

// Endpoints on the web host.
inline QString URLApiStatistics() {
    // Built like the API endpoints but on the web base, so the two hosts can be configured apart.
    return webURL("/api/statistics");
}
inline QString URLApiSearch() {
    return webURL("/api/search");
}
inline QString URLApiLeaderboard() {
    return webURL("/api/leaderboard");
}
inline QString URLApiFeedback() {
    return webURL("/api/feedback");
}
inline QString URLApiApplyUser() {
    return webURL("/api/applyUser");
}
inline QString URLApiUpdateUserInfo() {
    return webURL("/api/updateUserInfo");
}
inline QString URLApiChangePassword() {
    return webURL("/api/changePassword");
}
inline QString URLApiLogout() {
    return webURL("/api/logout");
}
inline QString URLApiUpdateAvatar() {
    return webURL("/api/updateAvatar");
}
inline QString URLApiNews() {
    return webURL("/api/news");
}
inline QString URLApiNewsdetail() {
    return webURL("/api/newsdetail");
}
inline QString URLApiGuess() {
    return webURL("/api/guess");
}
inline QString URLApiGuessLeaderboard() {
    return webURL("/api/guessLeaderboard");
}
inline QString URLApiUpdateActivityLike() {
    return webURL("/api/updateActivityLike");
}
inline QString URLApiGamenews() {
    return webURL("/api/gamenews");
}

// Legacy social endpoints; the query is part of the URL.
inline QString URLSnsFollowCreate() {
    // The path already carries a query, so a caller adding parameters to this URL must join them
    // with "&" rather than start a new query with "?".
    return webURL("/sns/api.php?mod=User&act=follow_create");
}
inline QString URLSnsFollowDestroy() {
    return webURL("/sns/api.php?mod=User&act=follow_destroy");
}
inline QString URLSnsCompletetask() {
    return webURL("/sns/api.php?mod=User&act=completetask");
}
inline QString URLSnsUserFollowing() {
    return webURL("/sns/api.php?mod=User&act=user_following");
}
inline QString URLSnsUserFollowers() {
    return webURL("/sns/api.php?mod=User&act=user_followers");
}
inline QString URLSnsGifts() {
    return webURL("/sns/api.php?mod=User&act=gifts");
}
inline QString URLSnsUsedGifts() {
    return webURL("/sns/api.php?mod=User&act=used_gifts");
}
inline QString URLSnsBuyGift() {
    return webURL("/sns/api.php?mod=User&act=buy_gift");
}
inline QString URLSnsGetLevel() {
    return webURL("/sns/api.php?mod=User&act=get_level");
}
inline QString URLSnsTasks() {
    return webURL("/sns/api.php?mod=User&act=tasks");
}
inline QString URLSnsCheckin() {
    return webURL("/sns/api.php?mod=User&act=checkin");
}

// Cache keys (the cache file unless noted).
inline constexpr char KeyUserAgent[] = "KeyUserAgent";
// Each key's value is its own name, and that text is what stored data is filed under. Changing a
// value leaves data already stored under the old text unread.
inline constexpr char KeyUserLiked[] = "KeyUserLiked";
inline constexpr char KeyDownloadList[] = "KeyDownloadList";
inline constexpr char KeyPhotoList[] = "KeyPhotoList";
inline constexpr char KeyDeviceTokenRegisterVersion[] = "KeyDeviceTokenRegisterVersion";
inline constexpr char KeyDeviceToken[] = "KeyDeviceToken";
inline constexpr char KeyStartUpTime[] = "KeyStartUpTime";
// Lists of LMRNewsCarouselModel are cached here, and NotificationNewsCarouselSaved follows their
// storing.
inline constexpr char KeyNewsCarousel[] = "KeyNewsCarousel";
inline constexpr char KeyNewsList[] = "KeyNewsList";
inline constexpr char KeyNewsDetail[] = "KeyNewsDetail";
inline constexpr char KeyTags[] = "KeyTags";
inline constexpr char KeyGuessTapGuessTime[] = "KeyGuessTapGuessTime";
inline constexpr char KeyActivityList[] = "KeyActivityList";
inline constexpr char KeyActivityLiked[] = "KeyActivityLiked";
inline constexpr char KeyUserInfo[] = "KeyUserInfo";
inline constexpr char KeyIndexBanner[] = "KeyIndexBanner";
inline constexpr char KeyGameNewsList[] = "KeyGameNewsList";
inline constexpr char KeyGameNewsADList[] = "KeyGameNewsADList";
inline constexpr char KeyGameSpecialList[] = "KeyGameSpecialList";
inline constexpr char KeyOriginalPaintingList[] = "KeyOriginalPaintingList";
inline constexpr char KeyOriginalAlbumList[] = "KeyOriginalAlbumList";
inline constexpr char KeyUserOriginalList[] = "KeyUserOriginalList";
inline constexpr char KeyUserOriginalMoreList[] = "KeyUserOriginalMoreList";
inline constexpr char KeyRecentNewsList[] = "KeyRecentNewsList";
inline constexpr char KeyWonderfulToppicList[] = "KeyWonderfulToppicList";
inline constexpr char KeyMessageCommentList[] = "KeyMessageCommentList";
inline constexpr char KeyMessageLikedList[] = "KeyMessageLikedList";
inline constexpr char KeyRecommendPhotoList[] = "KeyRecommendPhotoList";
inline constexpr char KeyPropertyGender[] = "KeyPropertyGender";
inline constexpr char KeyPhotoListGenderChanged[] = "KeyPhotoListGenderChanged";
inline constexpr char KeyDailyWallList[] = "KeyDailyWallList";
// Each list has a key of its own, so caching one list never replaces another.
inline constexpr char KeyDailyAllCPList[] = "KeyDailyAllCPList";
inline constexpr char KeyDailyAllZBList[] = "KeyDailyAllZBList";
inline constexpr char KeyDailyAllCOSList[] = "KeyDailyAllCOSList";
inline constexpr char KeyDailyAllRCList[] = "KeyDailyAllRCList";
inline constexpr char KeyDailyAllTCList[] = "KeyDailyAllTCList";
inline constexpr char KeyDailyAllFJList[] = "KeyDailyAllFJList";
// The three leaderboard keys are spelled as shown, and anything reading stored data must match
// that text exactly.
inline constexpr char KeyDailyDayLearboardList[] = "KeyDailyDayLearboardList";
inline constexpr char KeyDailyWeekLearboardList[] = "KeyDailyWeekLearboardList";
inline constexpr char KeyDailyMonthLearboardList[] = "KeyDailyMonthLearboardList";
inline constexpr char KeyHasNewMessage[] = "KeyHasNewMessage";
inline constexpr char KeyPreviousAppVersion[] = "KeyPreviousAppVersion";
inline constexpr char KeyOpenScreen[] = "KeyOpenScreen";
inline constexpr char KeySavePictureType[] = "KeySavePictureType"; // user defaults

// Comment-list selectors.
inline constexpr char CacheGetDailyCommentList[] = "CacheGetDailyCommentList";
// The Get and Post variants are separate strings, so a list chosen with one never matches the
// other.
inline constexpr char CacheGetPaintCommentList[] = "CacheGetPaintCommentList";
inline constexpr char CacheGetArticleCommentList[] = "CacheGetArticleCommentList";
inline constexpr char CachePostDailyCommentList[] = "CachePostDailyCommentList";
inline constexpr char CachePostPaintCommentList[] = "CachePostPaintCommentList";
inline constexpr char kCachePostArticleCommentList[] = "kCachePostArticleCommentList";

// Request and reply keys.
inline constexpr char ParamAk[] = "ak";
// These are the texts of request and reply keys on the wire. A request builder that writes one of
// them and a reply reader that looks it up must use the same constant, or the key will not match.
inline constexpr char ParamDk[] = "dk";
inline constexpr char ParamResult[] = "result";
inline constexpr char ParamToken[] = "token";
inline constexpr char ParamTs[] = "ts";
inline constexpr char ParamSign[] = "sign";
inline constexpr char ParamV[] = "v";
inline constexpr char ParamLastId[] = "lastId";
inline constexpr char ParamKeyword[] = "keyword";
inline constexpr char ParamMail[] = "mail";
inline constexpr char ParamContent[] = "content";
inline constexpr char ParamChannel[] = "channel";
inline constexpr char ParamOsv[] = "osv";
inline constexpr char ParamOs[] = "os";
inline constexpr char ParamLastTime[] = "lastTime";
inline constexpr char ParamId[] = "id";
inline constexpr char ParamEmail[] = "email";
inline constexpr char ParamIdentity[] = "identity";
inline constexpr char ParamPassword[] = "password";
inline constexpr char ParamAid[] = "aid";
inline constexpr char ParamCat[] = "cat";
inline constexpr char ParamT[] = "t";
// The header naming the sender (ak, dk, v, channel); only requests to the
// service's own hosts carry it.
inline constexpr char ProductHeader[] = "Lumora";
inline constexpr char ParamAddressee[] = "addressee";
inline constexpr char ParamAddress[] = "address";
inline constexpr char ParamPhone[] = "phone";
inline constexpr char ParamType[] = "type";
inline constexpr char ParamThemeId[] = "themeId";
inline constexpr char ParamCode[] = "code";
inline constexpr char ParamData[] = "data";
inline constexpr char ParamChance[] = "chance";
inline constexpr char ParamCarousel[] = "carousel";
inline constexpr char ParamPost[] = "post";
inline constexpr char ParamMsg[] = "msg";

// Image-processing suffixes.
inline constexpr char ImageViewSuffix0[] = "?imageView2/1/w/1095/h/480";
// Query strings appended to an image URL to ask the image host for a processed copy. Each one
// already starts with "?", so it cannot be appended to a URL that has a query of its own.
inline constexpr char ImageViewSuffix1[] = "?imageView2/1/w/360/h/360";
inline constexpr char ImageViewSuffix2[] = "?imageView2/1/w/450/h/390";
inline constexpr char ImageViewSuffix3[] = "?imageView2/1/w/540/h/450";
// The thumbnail suffixes differ only in their number. Each is a separate string, so a caller picks
// one by name.
inline constexpr char ImageMogrSuffix11[] = "?imageMogr2/thumbnail/!11p";
inline constexpr char ImageMogrSuffix21[] = "?imageMogr2/thumbnail/!21p";
inline constexpr char ImageMogrSuffix31[] = "?imageMogr2/thumbnail/!31p";
inline constexpr char ImageMogrSuffix41[] = "?imageMogr2/thumbnail/!41p";
inline constexpr char ImageMogrSuffix61[] = "?imageMogr2/thumbnail/!61p";
inline constexpr char ImageMogrSuffix71[] = "?imageMogr2/thumbnail/!71p";

// Download folders.
inline constexpr char FolderDownload[] = "LMRDownload";
// These are folder names only, with no separators; callers join them into paths themselves.
inline constexpr char FolderThumbnail[] = "thumbnail";
inline constexpr char FolderCover[] = "cover";

// Notification names.
inline constexpr char NotificationLoginSuccess[] = "NotificationLoginSuccess";
// likes::Store forgets every like state when either of these two is posted, and it writes those
// states back to the cache file first.
inline constexpr char NotificationLogoutSuccess[] = "NotificationLogoutSuccess";
// LMRConfigManager::setHasNewMessage posts this on every set, whether or not the flag changed.
inline constexpr char NotificationNameHasNewMessage[] = "NotificationNameHasNewMessage";
// Posted after every change of the signed-in user's record (SignedInRecord::change).
inline constexpr char NotificationSignedInUserChanged[] = "NotificationSignedInUserChanged";
// Progress and completion have separate names, so a listener can take one without the other.
inline constexpr char NotificationNameDownloading[] = "NotificationNameDownloading";
inline constexpr char NotificationNameDownloadDone[] = "NotificationNameDownloadDone";
// Posted when the start-up slider's slides have been stored under KeyNewsCarousel.
inline constexpr char NotificationNewsCarouselSaved[] = "NotificationNewsCarouselSaved";

// Theme colour.
inline constexpr char ThemeColor[] = "#0596EB";

// The three key strings come from the build configuration (never the source tree).
QString writeKey();
// Like writeKey, each call reads the configuration again; nothing here keeps a copy of the value.
QString signKey();
QString passwordSalt();

} // namespace LMRConstant
