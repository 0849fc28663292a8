#pragma once

#include <QObject>
#include <functional>
#include <vector>

// Several QTest classes share one executable per area; each registers itself
// with LUMORA_TEST and the shared main runs them all.
namespace testsupport {
using Factory = std::function<QObject*()>;
int registerTest(const char* name, Factory f);
} // namespace testsupport

#define LUMORA_TEST(Class)                                                                                       \
    static const int lumora_registered_##Class = testsupport::registerTest(#Class, [] { return new Class; });
