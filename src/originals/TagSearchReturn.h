#pragma once

#include <QString>
#include <functional>

// The way back to a tag's search from a painting's detail it opened: the
// search shows `tag` and the detail goes back to it. False when that search
// is gone; then whoever asked opens a search of its own.
using TagSearchReturn = std::function<bool(const QString& tag)>;

// A screen that a tag's search hands its way back to when it opens it (the
// painting's detail).
class TagSearchReturnTaker {
public:
    virtual ~TagSearchReturnTaker() = default;
    virtual void setTagSearchReturn(TagSearchReturn back) = 0;
};
