#pragma once

#include "BuildOptions.h"

#include <QImage>
#include <QSize>

namespace platform {

#if LUMORA_PICTURE_MEMORY
// A blank picture of that size and format for a decoder to fill, in the memory
// of a picture that has gone when one of a fitting size has; null when the
// size is not valid. Built with LUMORA_PICTURE_MEMORY only (PictureMemory.cpp).
QImage pictureMemory(const QSize& size, QImage::Format format);
#endif

} // namespace platform
