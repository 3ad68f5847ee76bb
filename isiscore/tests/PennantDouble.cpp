// Recording double of the one-touch notification library.
#include "DoubleRecord.h"

extern "C" int WINAPI Pennant3(const char* scannerName, int state) {
    orvtest::Record("Pennant3(%s,%d)", scannerName ? scannerName : "(null)", state);
    return 0;
}
