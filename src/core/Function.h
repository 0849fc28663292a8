#pragma once

#include <QColor>
#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class QObject;

// The class operations of Function that need no view. The core uses them
// through this class; everyone above the core uses Function (shell/Function.h),
// which adds the operations on views and screens.
class FunctionBase {
public:
    FunctionBase() = delete;

    // Requests.
    // The five common parameters (dk, ak, v, channel, os) with the caller's
    // entries added over them: the caller's value wins for an equal key.
    static QVariantMap commonParameters(const QVariantMap& parameters = {});
    // MD5 of the text's UTF-8 bytes: 32 upper-case hexadecimal digits.
    static QString md5(const QString& text);
    // Now as whole seconds since 1970, rounded to the nearest second.
    static QString timestampSince1970();
    static QString signWithMainParameter(const QString& mainParameter, const QString& timestamp);
    // The form in which a password travels: md5 of the password followed by the salt.
    static QString passwordDigest(const QString& password);

    // Tests.
    // YES for nothing, null, the empty text, and an empty array or dictionary;
    // a number is never empty.
    static bool empty(const QVariant& value);
    static bool stringContainWithMainStr(const QString& mainStr, const QString& subString);
    static QString intToString(qint64 value);

    // Deferred work, on the main thread. With a context, nothing runs once the
    // context has been destroyed.
    static void runBlockAfterDelay(double seconds, std::function<void()> block, QObject* context = nullptr);
    // Verification-code countdown: a tick at once and then every second with
    // the remaining time as "%d分%.2d秒", then the finish once the time is up.
    // It stops, without finishing, when the context is destroyed.
    static void countdownWithTimer(int timeout, std::function<void()> finish,
                                   std::function<void(const QString&)> continues, QObject* context = nullptr);

    // Dates and counters.
    static QString intervalSinceNowWithTimestamp(double timestamp);
    static QString formatterTimeMMdd(double timestamp);
    static QDateTime GMT8(const QDateTime& date);
    static qint64 recordStartUpTime();
    static bool isShowGuessRedDot();

    // Look and texts.
    static QString dailyTypeString(qint64 type);
    static QColor newsCategoryViewColor(const QString& category);
    static QString newsCategoryViewColorString(const QString& category);
    static QColor sharedBackgroundViewColor(const QString& category);

    // Image URLs.
    static QString cutPhotoWithURL(const QString& url, int type);
    static QSizeF getPictureSize(const QString& url);
};
