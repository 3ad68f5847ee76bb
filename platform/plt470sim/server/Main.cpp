// plt470sim.exe: the simulated PLT-470 for the demo and for scripts. It
// installs and starts the relay driver when needed, serves the unit until a
// "quit" arrives on its control pipe, and with --control sends one control
// command to a running instance.
//
//   plt470sim.exe [--number N] [--foreign N]... [--page FILE.bmp] [--nvm FILE]
//                 [--state DIR] [--read-delay MS] [--lamp-warmup MS]
//                 [--document-lines N] [--model N]
//
// --state DIR keeps the NVM, the stored firmware image and the firmware write
// count across restarts (core/UnitState.h); a damaged state file stops the
// start with a message that names it.
//   plt470sim.exe --control "COMMAND"
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BmpPage.h"
#include "ModelPersonality.h"
#include "ControlPipe.h"
#include "RelayPipeServer.h"
#include "RelayService.h"
#include "SimulatedUnit.h"
#include "UnitState.h"

using namespace plt470sim;

namespace {
constexpr unsigned kDriverWaitMs = 30000;

int usage()
{
    std::fprintf(stderr,
                 "usage: plt470sim [--number N] [--foreign N]... [--page FILE.bmp] [--nvm FILE] [--state DIR]\n"
                 "                 [--read-delay MS] [--lamp-warmup MS] [--document-lines N] [--model N]\n"
                 "       plt470sim --control \"COMMAND\"\n");
    return 2;
}

bool number(const char* text, unsigned& value)
{
    char* end = nullptr;
    unsigned long parsed = std::strtoul(text, &end, 0);
    if (!*text || *end)
        return false;
    value = unsigned(parsed);
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    UnitConfig config;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value)
            return usage();
        ++i;
        unsigned n = 0;
        if (option == "--control") {
            std::string reply;
            if (!sendControlCommand(value, reply)) {
                std::fprintf(stderr, "plt470sim: no unit answers on its control pipe\n");
                return 1;
            }
            std::fputs(reply.c_str(), stdout);
            return reply.rfind("error:", 0) == 0 ? 1 : 0;
        } else if (option == "--number" && number(value, n) && n < ORV_RELAY_DEVICE_COUNT) {
            config.deviceNumber = n;
        } else if (option == "--foreign" && number(value, n) && n < ORV_RELAY_DEVICE_COUNT) {
            config.foreignNumbers.push_back(n);
        } else if (option == "--page") {
            std::string error;
            config.page = BmpPage::load(value, error);
            if (!config.page) {
                std::fprintf(stderr, "plt470sim: %s\n", error.c_str());
                return 1;
            }
        } else if (option == "--nvm") {
            config.nvmFile = value;
        } else if (option == "--state") {
            config.stateFolder = value;
        } else if (option == "--read-delay" && number(value, n)) {
            config.readDelayMs = n;
        } else if (option == "--lamp-warmup" && number(value, n)) {
            config.lampWarmupMs = n;
        } else if (option == "--document-lines" && number(value, n)) {
            config.documentLines = n;
        } else if (option == "--model" && number(value, n) && applyModel(config, n)) {
            // the unit of another device model of the driver family
        } else {
            return usage();
        }
    }

    std::unique_ptr<SimulatedUnit> made;
    try {
        made = std::make_unique<SimulatedUnit>(config);
    } catch (const UnitStateError& damaged) {
        std::fprintf(stderr, "plt470sim: %s\n", damaged.what());
        return 1;
    }
    SimulatedUnit& unit = *made;
    std::string error;
    if (!ensureRelayService(error)) {
        std::fprintf(stderr, "plt470sim: %s\n", error.c_str());
        return 1;
    }
    RelayPipeServer server(unit);
    if (!server.start()) {
        std::fprintf(stderr, "plt470sim: another unit serves the relay pipe\n");
        return 1;
    }
    if (!unit.waitForDriver(kDriverWaitMs)) {
        std::fprintf(stderr, "plt470sim: the relay driver does not answer\n");
        return 1;
    }
    std::printf("plt470sim: unit on \\\\.\\USBSCAN%u\n", config.deviceNumber);
    std::fflush(stdout);
    bool served = serveControlPipe(unit);
    unit.withdraw(kDriverWaitMs);
    unit.shutdown();
    server.stop();
    std::printf("plt470sim: stopped\n");
    return served ? 0 : 1;
}
