#pragma once

// Where a list or a request stands. Lists start Idle unless they say they
// have not loaded yet; a request screen starts NotLoaded.
enum class LoadState {
    NotLoaded, // nothing asked for yet
    Loading,   // a request is out
    Idle,      // answered (or nothing to do)
    Failed,    // the last request failed
};
