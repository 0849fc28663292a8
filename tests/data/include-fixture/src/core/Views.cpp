#include "core/Requests.h"
#include "platform/Button.h"
#include <QLabel>
#include "platform/WebView.h"
#include <QImage>
