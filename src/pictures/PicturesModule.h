#pragma once

// Everything the albums tab adds to the application: its records (so that the
// cached lists can be read), downloads, the personality test, the themes
// screens and its other screens by name. Call once at start-up, before the
// application delegate is built.
namespace pictures {
void install();
} // namespace pictures
