#pragma once

#include <QString>

namespace platform {
struct ImageLoadError;
}

namespace pictures {

// Why a picture of a download could not be fetched, as the download card
// says it: the server's answer as it came ("HTTP 404"), any other failure
// in a few words of Chinese ("服务器拒绝连接", "连接超时"). The transport's own
// text goes to the log only.
QString downloadFailureReason(const platform::ImageLoadError& error);

} // namespace pictures
