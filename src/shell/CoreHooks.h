#pragma once

namespace shell {

// The user agent of every request: the one kept for the installation, else
// the web engine's, read once (a hidden web view) and kept. The start-up
// calls it after the upgrade fixes, before its first request.
void loadWebUserAgent();

} // namespace shell
