#include "core/Requests.h"
#include "platform/ui/Button.h"
#include <QLabel>
#include "platform/web/WebView.h"
#include <QImage>
