#pragma once

// GMime keeps global tables (charsets, content types) that must be set up
// once per process before any parse; this does so the first time it is called,
// from whichever thread, and never tears them down while the program runs.
void EnsureGMimeReady();
