#pragma once

// Registers what the albums tab adds to the application: its records, so that
// the cached lists can be read (call before the configuration singleton loads
// them), and its screens, by name.
void registerPicturesModule();

// Everything the albums tab adds: its records, downloads, the personality
// test, the themes screens and the screens above. The executable calls this.
void installPictures();
