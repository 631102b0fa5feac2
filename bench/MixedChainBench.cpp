// A host's audio thread playing one (or two) of each product with every section on, one after
// the other in each block, as a player's session with all six loaded would.

#include "bench/Bench.h"

#define NIMBRAL_EVERY_PRODUCT_EVERY_SECTION_ON                                                                        \
    "Tessaro: every section on", "Mr Corvald: every section on", "Brontak: every section on",                        \
        "Glommet: every section on", "Murkvane: every section on", "Velmar: every section on"

NIMBRAL_WORST_BLOCK_CHAIN_BENCH ("Mixed chain: one of each product, every section on",
                                 { NIMBRAL_EVERY_PRODUCT_EVERY_SECTION_ON });

// Two sessions' worth, loaded product after product as a host loads a project's tracks.
NIMBRAL_WORST_BLOCK_CHAIN_BENCH ("Mixed chain: two of each product, every section on",
                                 { NIMBRAL_EVERY_PRODUCT_EVERY_SECTION_ON, NIMBRAL_EVERY_PRODUCT_EVERY_SECTION_ON });
