#include "core/versione.h"

// The number comes from CMake on this one file, so a new version recompiles only it.
const char* TestoVersione() { return CONTAMERCE_VERSIONE; }
