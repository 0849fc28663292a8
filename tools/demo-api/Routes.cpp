/*
 * Each Get or Post first claims its method and pattern under the current area, and only then hands
 * the handler to the HTTP server, so a clash throws before the server holds a second handler.
 */
#include "Routes.h"

namespace demo {

void Routes::claim(const std::string& method, const std::string& pattern) {
    // emplace leaves an existing entry untouched, so it still names the first area for the
    // message.
    const auto [it, added] = m_areas.emplace(std::make_pair(method, pattern), m_area);
    if (!added)
        throw DuplicateRoute("a second handler for " + method + " " + pattern + " (in " + m_area +
                             "; the first is in " + it->second + ")");
}

Routes& Routes::Get(const std::string& pattern, Handler handler) {
    claim("GET", pattern);
    m_server.Get(pattern, std::move(handler));
    return *this;
}

Routes& Routes::Post(const std::string& pattern, Handler handler) {
    claim("POST", pattern);
    m_server.Post(pattern, std::move(handler));
    return *this;
}

} // namespace demo
