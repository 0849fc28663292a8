#pragma once

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

// Several QTest classes share one executable per area; each registers itself
// with LUMORA_TEST and the shared main runs them all.
namespace testsupport {
using Factory = std::function<QObject*()>;
int registerTest(const char* name, Factory f);
// The classes registered so far, in the order they registered.
std::vector<std::pair<const char*, Factory>>& registeredTests();
} // namespace testsupport

#define LUMORA_TEST(Class)                                                                                   \
    static const int lumora_registered_##Class = testsupport::registerTest(#Class, [] { return new Class; });
