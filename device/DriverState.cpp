/*
 * Defines the cross-process section and a per-process error number that any thread may set
 * atomically, without a lock.
 */
#include "DriverState.h"

namespace kestrel {

SharedSection g_Shared __attribute__((section("Shared"), shared)) = {};

namespace {
volatile LONG g_lastDriverError = 0;
}

int32_t LastDriverError() { return g_lastDriverError; }
void SetLastDriverError(int32_t number) { InterlockedExchange(&g_lastDriverError, number); }

}  // namespace kestrel
