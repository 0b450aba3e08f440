#pragma once

// GLib names a struct member "signals", which Qt defines as a keyword; the
// GMime headers are read with that keyword switched off.
#pragma push_macro("signals")
#undef signals
#include <gmime/gmime.h>
#pragma pop_macro("signals")
