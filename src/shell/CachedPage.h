#pragma once

// A page that a screen of another subsystem holds and asks to show its cached
// copy again (the paintings feed inside the community tab): the screen made by
// name implements it.
namespace shell {

class CachedPage {
public:
    virtual ~CachedPage() = default;
    virtual void fetchPageDataByCache() = 0;
};

} // namespace shell
