// A host's audio thread playing one of each product with every section on, one after the other
// in each block, as a player's session with all six loaded would.

#include "bench/Bench.h"

NIMBRAL_WORST_BLOCK_CHAIN_BENCH ("Mixed chain: one of each product, every section on",
                                 { "Tessaro: every section on", "Mr Corvald: every section on", "Brontak: every section on",
                                   "Glommet: every section on", "Murkvane: every section on", "Velmar: every section on" });
