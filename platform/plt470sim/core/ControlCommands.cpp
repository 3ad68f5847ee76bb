/*
 * Carries out one line of text on a SimulatedUnit and returns the reply. The first word picks the
 * branch; the rest are split into numbers and other words, and many branches test in their
 * condition for the arguments they need. Commands that report something build their own reply and
 * return at once, while the others run on to a common "ok" at the end. Settings reach the unit
 * through configure, faults through injectFault.
 */
#include "ControlCommands.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sstream>
#include <vector>

#include "BigEndian.h"
#include "FirmwareImage.h"
#include "SimulatedUnit.h"
#include "TestPage.h"
#include "TurnedPage.h"

namespace plt470sim {

namespace {
// The whole text must be a number: 12ab stops after two characters and is refused. Base 0 lets
// 0x1F be read as 31. stol throws when there are no digits or the value overflows, and both end as
// false.
bool parseNumber(const std::string& text, long& value)
{
    try {
        std::size_t used = 0;
        value = std::stol(text, &used, 0);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

struct FaultName {
    const char* name;
    FaultKind kind;
};
const FaultName kFaultNames[] = {
    {"status", FaultKind::StatusByte},     {"short-command", FaultKind::ShortCommand},
    {"fail-command", FaultKind::FailCommand}, {"short-data", FaultKind::ShortData},
    {"fail-data", FaultKind::FailData},    {"fail-status", FaultKind::FailStatus},
    {"silent", FaultKind::Silent},
};

std::string hex(const Bytes& data)
{
    std::string text;
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof(byte), "%02X", data[i]);
        text += byte;
        text += (i % 16 == 15) ? '\n' : ' ';
    }
    return text;
}
// The image the unit stores and the revision its INQUIRY reports.
std::string firmwareReport(const SimulatedUnit& unit)
{
    std::ostringstream out;
    const Bytes stored = unit.storedFirmware();
    // The CRC is read from the last kCheckLength bytes only once the image has been accepted; with
    // an empty store the index would wrap below zero.
    if (std::optional<FirmwareImageInfo> image = checkFirmwareImage(stored)) {
        char crc[12];
        std::snprintf(crc, sizeof(crc), "%08X", unsigned(readBe32(&stored[stored.size() - firmware::kCheckLength])));
        out << "stored " << image->revision << " " << stored.size() << " bytes crc " << crc << "\n";
    } else {
        out << "stored none\n";
    }
    const Bytes inquiry = unit.config().inquiry;
    // Taken from the INQUIRY data, not from the stored image, so the two revisions can differ.
    // That data must reach at least four bytes past kRevision.
    out << "running " << std::string(inquiry.begin() + inquiry::kRevision, inquiry.begin() + inquiry::kRevision + 4)
        << "\nwrites " << unit.firmwareWrites() << "\nok\n";
    return out.str();
}
}  // namespace

std::string runControlCommand(SimulatedUnit& unit, const std::string& line, bool& quit)
{
    std::istringstream input(line);
    std::string verb;
    input >> verb;
    std::vector<long> numbers;
    std::vector<std::string> words;
    // Numbers and words lose their order relative to each other: "fault short-data 0x28 0 5" gives
    // the word short-data and the numbers 40, 0 and 5. The branches count positions within each
    // list.
    for (std::string word; input >> word;) {
        long value = 0;
        if (parseNumber(word, value))
            numbers.push_back(value);
        else
            words.push_back(word);
    }
    auto number = [&](std::size_t i, long fallback) { return i < numbers.size() ? numbers[i] : fallback; };

    if (verb == "status") {
        std::ostringstream out;
        out << "plugged " << (unit.plugged() ? 1 : 0) << "\nnumber " << unit.deviceNumber() << "\nlamp "
            << int(unit.lampState()) << "\nlock " << (unit.lockSwitch() ? 1 : 0) << "\ncommands "
            << unit.commandLog().size() << "\nok\n";
        return out.str();
    }
    if (verb == "unplug") {
        unit.unplug();
    } else if (verb == "replug") {
        if (numbers.empty())
            unit.replug();
        else if (numbers[0] >= 0 && numbers[0] < ORV_RELAY_DEVICE_COUNT)
            unit.replug(unsigned(numbers[0]));
        else
            return "error: device number out of range\n";
    } else if (verb == "foreign") {
        // Numbers out of range are dropped without an error; if none remain, an empty list is set.
        std::vector<unsigned> list;
        for (long n : numbers)
            if (n >= 0 && n < ORV_RELAY_DEVICE_COUNT)
                list.push_back(unsigned(n));
        unit.setForeignNumbers(list);
    } else if (verb == "button" && numbers.size() == 1) {
        unit.pressButton(std::uint8_t(numbers[0]));
    } else if (verb == "release") {
        unit.releaseButton();
    } else if (verb == "lock" && words.size() == 1 && (words[0] == "on" || words[0] == "off")) {
        unit.setLockSwitch(words[0] == "on");
    } else if (verb == "sense" && numbers.size() >= 3) {
        Fault fault;
        fault.sense = Sense{std::uint8_t(numbers[0]), std::uint8_t(numbers[1]), std::uint8_t(numbers[2]), 0};
        fault.opcode = int(number(3, kAnyCode));
        fault.dataType = int(number(4, kAnyCode));
        // Negative counts are raised to 0 first, as -1 converted to unsigned would become a huge
        // count.
        fault.skip = unsigned(std::max(0L, number(5, 0)));
        unit.injectFault(fault);
    } else if (verb == "fault" && words.size() == 1) {
        Fault fault;
        bool known = false;
        for (const auto& entry : kFaultNames)
            if (words[0] == entry.name) {
                fault.kind = entry.kind;
                known = true;
            }
        if (!known)
            return "error: unknown fault " + words[0] + "\n";
        fault.opcode = int(number(0, kAnyCode));
        fault.dataType = int(number(1, kAnyCode));
        // The third number is the count of matching commands to let pass for silent, and the
        // shortfall, 1 by default, for the other kinds. It is found only behind OP and TYPE: in
        // "fault short-data 5" the 5 is the opcode.
        if (fault.kind == FaultKind::Silent)
            fault.skip = unsigned(std::max(0L, number(2, 0)));
        else
            fault.shortBy = std::uint32_t(number(2, 1));
        unit.injectFault(fault);
    } else if (verb == "power-on") {
        unit.powerOn();
    } else if (verb == "clear-faults") {
        unit.clearFaults();
    } else if (verb == "delay" && numbers.size() == 1 && numbers[0] >= 0) {
        unit.setReadDelay(unsigned(numbers[0]));
    } else if (verb == "document" && numbers.size() == 1 && numbers[0] >= 0) {
        unit.configure([&](UnitConfig& config) { config.documentLines = std::uint32_t(numbers[0]); });
    } else if (verb == "turn" && numbers.size() == 1 && numbers[0] > -46 && numbers[0] < 46) {
        // The built-in test page turned by whole degrees (0: lying straight).
        std::shared_ptr<const PageSource> page;
        // The test page is a shared instance that is not owned here, so its pointer gets a deleter
        // that does nothing; the default one would delete the instance once the last owner let go.
        // For 0 the pointer stays empty and replaces the page set before.
        if (numbers[0] != 0)
            page = std::make_shared<TurnedPage>(std::shared_ptr<const PageSource>(&TestPage::instance(),
                                                                                  [](const PageSource*) {}),
                                                double(numbers[0]));
        unit.configure([&](UnitConfig& config) { config.page = page; });
    } else if (verb == "ambient" && numbers.size() == 1 && numbers[0] >= 0 && numbers[0] <= 255) {
        unit.configure([&](UnitConfig& config) { config.ambientLight = std::uint8_t(numbers[0]); });
    } else if (verb == "end-of-page" && words.size() == 1 && (words[0] == "read" || words[0] == "segment")) {
        const EndOfPageCount count = words[0] == "read" ? EndOfPageCount::Read : EndOfPageCount::Segment;
        unit.configure([&](UnitConfig& config) { config.endOfPageCount = count; });
    } else if (verb == "log") {
        std::string out;
        for (const auto& record : unit.commandLog())
            out += record.describe() + "\n";
        return out + "ok\n";
    } else if (verb == "clear-log") {
        unit.clearCommandLog();
    } else if (verb == "firmware") {
        return firmwareReport(unit);
    } else if (verb == "nvm") {
        return hex(unit.nvm()) + "ok\n";
    } else if (verb == "quit") {
        // quit is set to true here and never to false, so the caller must initialise it.
        quit = true;
    } else {
        // Known verbs can end here too, because argument tests are part of the conditions above:
        // "delay -5" fails its test and matches no later branch. An empty line also arrives here.
        return "error: unknown or incomplete command: " + line + "\n";
    }
    return "ok\n";
}

}  // namespace plt470sim
