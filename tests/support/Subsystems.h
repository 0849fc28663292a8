#pragma once

// Every subsystem's screens, records and hooks, installed as main() installs
// them; once per process, however often it is called.
namespace testsupport {
void installEverySubsystem();
} // namespace testsupport
