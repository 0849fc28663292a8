/*
 * Turns an image load error into the short reason a download card shows. A kind other than a
 * network failure maps straight to its text, or to "HTTP" plus the status code. Kind::Network
 * breaks out to a second switch over the Qt network error code. There, a few codes have their own
 * text, three share the "network unavailable" one, and any other code gets a general
 * connection-failure text.
 */
#include "DownloadFailure.h"

#include "platform/base/ImageLoader.h"

#include <QNetworkReply>

QString pictures::downloadFailureReason(const platform::ImageLoadError& error) {
    using Kind = platform::ImageLoadError::Kind;
    switch (error.kind) {
    case Kind::None:
        return {};
    case Kind::Http:
        return QStringLiteral("HTTP %1").arg(error.code);
    case Kind::InvalidUrl:
        return QStringLiteral("图片地址无效");
    case Kind::EmptyReply:
        return QStringLiteral("服务器没有返回图片");
    case Kind::NotAnImage:
        return QStringLiteral("收到的不是图片");
    case Kind::Timeout:
        return QStringLiteral("连接超时");
    case Kind::Network:
        break;
    }
    // error.network is read as a QNetworkReply::NetworkError value. Only the network failure kind,
    // which the first switch does not return for, reaches this point.
    switch (QNetworkReply::NetworkError(error.network)) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("连接超时");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("连接已取消");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("服务器断开了连接");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("安全连接失败");
    // The socket's own failures (a network that cannot be reached among them)
    // come as an unknown network error.
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("网络不可用");
    default:
        return QStringLiteral("网络连接失败");
    }
}
