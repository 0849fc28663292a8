/*
 * Gathers small static helpers: request parameters and MD5 signatures, emptiness and substring
 * tests, delayed and countdown work on the platform scheduler, relative dates and two cached
 * counters, category colours, and picture URL suffixes and sizes. Times come from the scheduler's
 * clock. The counters are read and written through CacheManager by key.
 */
#include "Function.h"

#include "CacheManager.h"
#include "Coerce.h"
#include "Digest.h"
#include "LMRConstant.h"
#include "Session.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/base/Scheduler.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>

// ------------------------------------------------------------ requests

QVariantMap FunctionBase::commonParameters(const QVariantMap& parameters) {
    return Session::identity().commonParameters(parameters);
}

QString FunctionBase::md5(const QString& text) {
    return core::md5Hex(text);
}

QString FunctionBase::timestampSince1970() {
    // Gives seconds since 1970 with no decimals; a clock at 1234 ms gives "1".
    return QString::asprintf("%.f", double(platform::Scheduler::instance().nowMs()) / 1000.0);
}

QString FunctionBase::signWithMainParameter(const QString& mainParameter, const QString& timestamp) {
    // Hashes the main parameter, then the timestamp, then the sign key, joined in that order with
    // nothing between them.
    return md5(mainParameter + timestamp + LMRConstant::signKey());
}

QString FunctionBase::passwordDigest(const QString& password) {
    return md5(password + LMRConstant::passwordSalt());
}

// ------------------------------------------------------------ tests

bool FunctionBase::empty(const QVariant& v) {
    // A missing or null value counts as empty, and so do empty texts, lists and maps; numbers and
    // booleans fall through to false, so 0 is not empty.
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return true;
    case QMetaType::QString:
        return v.toString().isEmpty();
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return v.toList().isEmpty();
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
        return v.toMap().isEmpty();
    default:
        break;
    }
    if (v.metaType() == QMetaType::fromType<QJsonValue>()) {
        const QJsonValue j = v.toJsonValue();
        // A JSON value is empty when it is null or undefined, or when the value it wraps is empty
        // by the rules above.
        return j.isNull() || j.isUndefined() || empty(j.toVariant());
    }
    if (v.metaType() == QMetaType::fromType<QJsonArray>()) return v.toJsonArray().isEmpty();
    if (v.metaType() == QMetaType::fromType<QJsonObject>()) return v.toJsonObject().isEmpty();
    if (v.metaType() == QMetaType::fromType<platform::CodablePtr>()) return !v.value<platform::CodablePtr>();
    return false;
}

// Only the main text is percent-decoded before the search; the substring is compared as given, and
// an empty one never matches.
bool FunctionBase::stringContainWithMainStr(const QString& mainStr, const QString& subString) {
    if (mainStr.isEmpty() || subString.isEmpty()) return false;
    // Escapes that are not valid UTF-8 decode to replacement characters, so the
    // rest of the text can still be searched.
    return QUrl::fromPercentEncoding(mainStr.toUtf8()).contains(subString);
}

QString FunctionBase::intToString(qint64 value) {
    return QString::number(value);
}

// ------------------------------------------------------------ deferred work

void FunctionBase::runBlockAfterDelay(double seconds, std::function<void()> block, QObject* context) {
    // Seconds are rounded to whole milliseconds, so 0.25 gives 250.
    platform::Scheduler::instance().postAfter(qint64(std::llround(seconds * 1000.0)), std::move(block),
                                              context);
}

void FunctionBase::countdownWithTimer(int timeout, std::function<void()> finish,
                                      std::function<void(const QString&)> continues, QObject* context) {
    struct State {
        int remaining;
        std::function<void()> finish;
        std::function<void(const QString&)> tick;
        platform::LifetimeGuard guard;
    };
    // Every tick shares this state: the seconds left, both callbacks, and a guard on context that
    // stops the countdown once it reports that context is no longer alive.
    auto state = std::make_shared<State>(
        State{timeout, std::move(finish), std::move(continues), platform::LifetimeGuard(context)});
    // The step captures itself only weakly, so no cycle keeps it alive; each pending tick holds it
    // strongly through next until finish runs or the guard stops it.
    auto step = std::make_shared<std::function<void()>>();
    *step = [state, weakStep = std::weak_ptr<std::function<void()>>(step)] {
        if (!state->guard.alive()) return;
        if (state->remaining <= 0) {
            if (state->finish) state->finish();
            return;
        }
        // The seconds left are shown as minutes and two-digit seconds, so 75 gives 1分15秒.
        if (state->tick)
            state->tick(QString::asprintf("%d分%.2d秒", state->remaining / 60, state->remaining % 60));
        --state->remaining;
        if (auto next = weakStep.lock())
            platform::Scheduler::instance().postAfter(
                1000, [next] { (*next)(); }, state->guard.owner());
    };
    // The first tick is posted at once. With timeout 3, ticks show 3, 2 and 1 a second apart, and
    // finish runs one second after the last; a timeout of 0 or less calls finish on the first
    // tick.
    platform::Scheduler::instance().post([step] { (*step)(); }, context);
}

// ------------------------------------------------------------ dates and counters

QString FunctionBase::intervalSinceNowWithTimestamp(double timestamp) {
    const double elapsed = double(platform::Scheduler::instance().nowMs()) / 1000.0 - timestamp;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(timestamp * 1000.0)));
    // Under an hour gives rounded minutes (90 seconds gives 2), under a day rounded hours, and
    // under five days month, day and time; anything older gives the full date.
    if (elapsed < 3600) return QStringLiteral("%1 分钟前").arg(std::lround(elapsed / 60.0));
    if (elapsed < 86400) return QStringLiteral("%1 小时前").arg(std::lround(elapsed / 3600.0));
    if (elapsed < 5 * 86400) return date.toString(QStringLiteral("MM-dd HH:mm"));
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString FunctionBase::formatterTimeMMdd(double timestamp) {
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(timestamp * 1000.0)))
        .toString(QStringLiteral("MM/dd"));
}

QDateTime FunctionBase::GMT8(const QDateTime& date) {
    // Shifts the date by the local offset from UTC at the scheduler's current time, not at the
    // date itself.
    return date.addSecs(platform::Scheduler::instance().now().toLocalTime().offsetFromUtc());
}

qint64 FunctionBase::recordStartUpTime() {
    // A missing or non-numeric value reads as 0, so the first call stores and returns 1.
    const qint64 count = coerce::toInt(CacheManager::valueForKey(LMRConstant::KeyStartUpTime)) + 1;
    CacheManager::saveValue(qlonglong(count), LMRConstant::KeyStartUpTime);
    return count;
}

bool FunctionBase::isShowGuessRedDot() {
    const qint64 visited = coerce::toInt(CacheManager::valueForKey(LMRConstant::KeyGuessTapGuessTime));
    // 0 means no visit was stored, so the dot shows.
    if (visited == 0) return true;
    const QDateTime startOfToday = platform::Scheduler::instance().now().toLocalTime().date().startOfDay();
    // Shows the dot when the stored seconds are no later than the start of today in local time,
    // shifted by the local UTC offset.
    return GMT8(startOfToday).toSecsSinceEpoch() >= visited;
}

// ------------------------------------------------------------ look and texts

namespace {
struct CategoryColours {
    const char16_t* name;
    const char* colour;
    const char* shareBackground;
};
constexpr CategoryColours kCategories[] = {
    {u"动画情报", "#F26C75", "#2E1214"}, {u"漫画情报", "#DCB207", "#574F2E"},
    {u"声优动态", "#7CC142", "#3A5623"}, {u"新番相关", "#2FB556", "#01300E"},
    {u"日常杂谈", "#2DB398", "#24594E"}, {u"有爱周边", "#40E2C3", "#13483E"},
    {u"原创文章", "#68CEF6", "#294D5B"}, {u"真人影视", "#7749F5", "#3F3363"},
    {u"游戏相关", "#9521C1", "#452850"}, {u"COS鉴赏", "#6665FF", "#25255F"},
    {u"小说文库", "#EF74AB", "#442432"}, {u"次元活动", "#ED342A", "#442625"},
};

const CategoryColours& coloursOf(const QString& category) {
    for (const auto& c : kCategories)
        if (category == QStringView(c.name)) return c;
    // An unknown category falls back to the first entry's colours.
    return kCategories[0];
}
} // namespace

QString FunctionBase::dailyTypeString(qint64 type) {
    switch (type) {
    case 1:
        return QStringLiteral("CP");
    case 2:
        return QStringLiteral("周边");
    case 3:
        return QStringLiteral("COS");
    case 5:
        return QStringLiteral("吐槽");
    case 6:
        return QStringLiteral("番剧");
    // Any type not listed above, 4 included, gets this label.
    default:
        return QStringLiteral("日常");
    }
}

QColor FunctionBase::newsCategoryViewColor(const QString& category) {
    return QColor(QString::fromLatin1(coloursOf(category).colour));
}

QString FunctionBase::newsCategoryViewColorString(const QString& category) {
    return QString::fromLatin1(coloursOf(category).colour);
}

QColor FunctionBase::sharedBackgroundViewColor(const QString& category) {
    QColor c(QString::fromLatin1(coloursOf(category).shareBackground));
    // The share background is drawn at 80% opacity.
    c.setAlphaF(0.8f);
    return c;
}

// ------------------------------------------------------------ image URLs

namespace {
// The file name of a picture URL or path: the last path component, without
// query or fragment.
QString lastPathComponent(const QString& url) {
    QString path = url;
    // The query and fragment are cut first, so "a/b.jpg?x=1" gives "b.jpg".
    const qsizetype cut = path.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0) path.truncate(cut);
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString compressionSuffix(const QString& url) {
    QString name = lastPathComponent(url);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0) name.truncate(dot);
    // The size is read after the s of the last underscore piece: "p_w10_h20_s3000000.jpg" gives
    // 3000000.
    const QString piece = name.section(u'_', -1);
    if (!piece.startsWith(u's')) return {};
    const qint64 bytes = coerce::toInt(piece.mid(1));
    struct Step {
        qint64 above;
        const char* suffix;
    };
    static constexpr Step steps[] = {
        {4194304, LMRConstant::ImageMogrSuffix11}, {3145728, LMRConstant::ImageMogrSuffix21},
        {2097152, LMRConstant::ImageMogrSuffix31}, {1048576, LMRConstant::ImageMogrSuffix41},
        {524288, LMRConstant::ImageMogrSuffix61},  {262144, LMRConstant::ImageMogrSuffix71},
    };
    // Thresholds run from largest down, so the first one exceeded wins: 3000000 passes 2097152 and
    // takes ImageMogrSuffix31; 262144 bytes or fewer, or no s piece, add nothing.
    for (const Step& s : steps)
        if (bytes > s.above) return QString::fromLatin1(s.suffix);
    return {};
}
} // namespace

QString FunctionBase::cutPhotoWithURL(const QString& url, int type) {
    // An empty URL gives an empty text for every type.
    if (empty(url)) return QStringLiteral("");
    switch (type) {
    case 0:
        // Type 0 returns a URL unchanged when it already holds either marker, even in
        // percent-encoded form.
        if (stringContainWithMainStr(url, QStringLiteral("imageMogr2")) ||
            stringContainWithMainStr(url, QStringLiteral("imageView2")))
            return url;
        return url + QLatin1String(LMRConstant::ImageViewSuffix0);
    case 1:
        return url + QLatin1String(LMRConstant::ImageViewSuffix1);
    case 2:
        return url + QLatin1String(LMRConstant::ImageViewSuffix2);
    case 3:
        return url + QLatin1String(LMRConstant::ImageViewSuffix3);
    case 4:
        return url + compressionSuffix(url);
    default:
        return url;
    }
}

QSizeF FunctionBase::getPictureSize(const QString& url) {
    // Width and height come from the file name alone, so "_w640_h480_s" gives 640 by 480; a name
    // without the pattern gives a zero size.
    static const QRegularExpression re(QStringLiteral("_w(\\d{1,9})_h(\\d{1,9})_s"));
    const auto m = re.match(lastPathComponent(url));
    if (!m.hasMatch()) return QSizeF(0, 0);
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}
