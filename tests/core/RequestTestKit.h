#pragma once

#include "core/CacheManager.h"
#include "core/HTTPManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "support/FakeApi.h"
#include "support/Patience.h"
#include "support/TestHelpers.h"
#include "support/World.h"

#include <QTest>
#include <memory>

// Shared by the request, utility and configuration tests: what came back
// from one request, and a clean world to send it from.
namespace kit {

using testsupport::kAgent;

struct Outcome {
    int successes = 0;
    int failures = 0;
    HTTPOperationPtr op; // set on failure
    ReplyEnvelope reply; // what success received
    HTTPError error;
    int total() const { return successes + failures; }
    bool wait(int ms = testsupport::kPatienceMs) const {
        return QTest::qWaitFor([this] { return total() > 0; }, ms);
    }
};
using OutcomePtr = std::shared_ptr<Outcome>;

inline HTTPRequestClient::Success onSuccess(const OutcomePtr& out) {
    return [out](const ReplyEnvelope& reply) {
        ++out->successes;
        out->reply = reply;
    };
}
inline HTTPRequestClient::Failure onFailure(const OutcomePtr& out) {
    return [out](const HTTPOperationPtr& op, const HTTPError& error) {
        ++out->failures;
        out->op = op;
        out->error = error;
    };
}

// The shared world of the request, utility and configuration tests.
using testsupport::World;

} // namespace kit
