#pragma once

#include "support/FakeApi.h"

#include <QTest>
#include <functional>
#include <initializer_list>
#include <memory>

// The table harness of the request-layer tests: each row names an operation,
// which the test starts with a fresh record of its callbacks and waits on.
namespace testsupport {

// What the callbacks of one call were handed: how often each path ran, and
// the last result and error. A test that records more derives from it.
template <class Error, class Result = QString> struct RequestCalls {
    int successes = 0;
    int failures = 0;
    Result result;
    Error error;
    int total() const { return successes + failures; }
};

// The failure callback that counts into `calls` and keeps the error.
template <class Calls> auto failed(const std::shared_ptr<Calls>& calls) {
    return [calls](const auto& error) {
        ++calls->failures;
        calls->error = error;
    };
}

// Starts an operation with a fresh record and waits until one of its
// callbacks has run; a warning, and the record as it stands, when none ran
// within `timeoutMs`.
template <class Calls>
std::shared_ptr<Calls> runOperation(const std::function<void(const std::shared_ptr<Calls>&)>& start,
                                    int timeoutMs = kPatienceMs) {
    auto calls = std::make_shared<Calls>();
    start(calls);
    if (!QTest::qWaitFor([&] { return calls->total() > 0; }, timeoutMs)) qWarning("no callback arrived");
    return calls;
}

// Every one of `paths` answers `reply` to `method` ("*" for any).
template <class Paths>
void serveEach(FakeApi& api, const char* method, const Paths& paths, const FakeReply& reply) {
    for (const auto& path : paths)
        api.on(method, path, reply);
}
inline void serveEach(FakeApi& api, const char* method, std::initializer_list<const char*> paths,
                      const FakeReply& reply) {
    for (const char* path : paths)
        api.on(method, path, reply);
}

} // namespace testsupport
