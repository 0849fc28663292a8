#pragma once

// How long the test kit waits. Every wait ends as soon as what it waits for
// has come; a bound only has to outlast a machine whose cores are busy with
// other work, and each kind of wait has one, so that no wait of the kit
// gives up before the others would.
namespace testsupport {

// What this process waits for: an answer of the fake server, a callback, a
// signal, a screen's state.
inline constexpr int kPatienceMs = 30'000;

// A process a test starts (this program again, the application, the demo
// backend, an X server): to start, to say something, to reach a state, to end.
inline constexpr int kChildPatienceMs = 300'000;

} // namespace testsupport

// Qt's QTRY_ checks give up after 5 s, a bound of their own; the tests' give
// up after the kit's.
#define TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::kPatienceMs)
#define TRY_VERIFY2(expr, message) QTRY_VERIFY2_WITH_TIMEOUT(expr, message, testsupport::kPatienceMs)
#define TRY_COMPARE(actual, expected) QTRY_COMPARE_WITH_TIMEOUT(actual, expected, testsupport::kPatienceMs)
// The same checks of what a child process does (a file it writes, a lock it
// takes), by the kit's patience with a child.
#define CHILD_TRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, testsupport::kChildPatienceMs)
#define CHILD_TRY_VERIFY2(expr, message)                                                                     \
    QTRY_VERIFY2_WITH_TIMEOUT(expr, message, testsupport::kChildPatienceMs)
#define CHILD_TRY_COMPARE(actual, expected)                                                                  \
    QTRY_COMPARE_WITH_TIMEOUT(actual, expected, testsupport::kChildPatienceMs)
