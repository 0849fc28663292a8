/*
 * Keeps the registered test classes in a function-local static, so registrations run from static
 * initializers in other files find it built whatever their order.
 */
#include "TestRegistry.h"

#include <utility>
#include <vector>

namespace {
std::vector<std::pair<const char*, testsupport::Factory>>& tests() {
    static std::vector<std::pair<const char*, testsupport::Factory>> t;
    return t;
}
} // namespace

int testsupport::registerTest(const char* name, Factory f) {
    // Returns the new count only so the macro has a value for its static int.
    tests().emplace_back(name, std::move(f));
    return int(tests().size());
}

std::vector<std::pair<const char*, testsupport::Factory>>& testsupport::registeredTests() {
    return tests();
}
