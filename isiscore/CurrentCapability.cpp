/*
 * Holds one value for the whole module, 0 until the first store.
 */
#include "CurrentCapability.h"

namespace orv::core {

namespace {
volatile LONG_PTR g_currentCapability = 0;
}  // namespace

LONG_PTR CurrentCapability() { return g_currentCapability; }

void StoreCurrentCapability(LONG_PTR value) { g_currentCapability = value; }

}  // namespace orv::core
