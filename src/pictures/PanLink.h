#pragma once

#include <QString>

class QWidget;

namespace pictures {

// "复制提取码并跳转" of an album or artbook offered through a download site:
// the extraction code goes on the pasteboard and the link, when it is a web
// address, to the desktop's browser; when nothing opens it, a tip over
// `over` says so (the code is copied all the same).
void copyCodeAndOpenLink(const QString& link, const QString& code, QWidget* over);

} // namespace pictures
