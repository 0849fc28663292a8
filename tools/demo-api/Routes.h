#pragma once

#include <httplib.h>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace demo {

// A second handler for a method and path that already has one.
class DuplicateRoute : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The demo server's handlers, one per method and path. The HTTP library keeps
// the first handler of a pattern and silently never calls a later one; here the
// second registration throws DuplicateRoute, naming both areas, so the server
// refuses to start instead of answering with the wrong handler.
class Routes {
public:
    using Handler = httplib::Server::Handler;

    explicit Routes(httplib::Server& server) : m_server(server) {}

    // The area (subsystem) whose handlers are registered next, for the message.
    void setArea(std::string area) { m_area = std::move(area); }

    Routes& Get(const std::string& pattern, Handler handler);
    Routes& Post(const std::string& pattern, Handler handler);

private:
    void claim(const std::string& method, const std::string& pattern);

    httplib::Server& m_server;
    std::string m_area;
    std::map<std::pair<std::string, std::string>, std::string> m_areas; // (method, pattern) -> area
};

} // namespace demo
