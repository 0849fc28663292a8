#pragma once

namespace shell {

// The shell's part of what the core does: a sign-in sends the device token
// again, the start-up starts the outside services and reads the user agent
// before its first request, the update alert opens the store through the
// platform. `installShell()` calls it; a second call changes nothing.
void installCoreHooks();

// The user agent of every request: the one kept for the installation, else
// the web engine's, read once (a hidden web view) and kept. The start-up
// calls it after the upgrade fixes, before its first request.
void loadWebUserAgent();

} // namespace shell
