// The simulated unit's state file, DIR/unit.state (plt470sim
// core/UnitState.h), which a unit started with --state DIR reads.
//
// Input: the file. Properties: a file the decoder takes holds a 128-byte NVM
// and either no firmware image or one the image check takes, and writing the
// decoded state again gives back the very same bytes; a file it refuses gets
// a reason.
#include <string>

#include "FirmwareImage.h"
#include "FuzzInput.h"
#include "UnitConfig.h"
#include "UnitState.h"

using namespace plt470sim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Bytes file(data, data + size);
    std::string why;
    const auto state = decodeUnitState(file, &why);
    if (!state) {
        FUZZ_CHECK(!why.empty());
        return 0;
    }
    FUZZ_CHECK(why.empty());
    FUZZ_CHECK(state->nvm.size() == kNvmLength);
    FUZZ_CHECK(state->firmware.empty() || checkFirmwareImage(state->firmware).has_value());
    FUZZ_CHECK(encodeUnitState(*state) == file);
    return 0;
}
