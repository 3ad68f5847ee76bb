/*
 * Holds the stored state of the unit's second family (NVM, panel and LCD data, application list,
 * light mode) and answers the READ and SEND commands that work on it. The data type in byte 2 of
 * the command selects the case, with byte 3 or the qualifier narrowing it. A SEND leaves state
 * that a later command relies on, above all the NVM address, which must be set before NVM is read
 * or written. Both handlers return true once they have dealt with a command, even by refusing it,
 * and false with nothing changed when it is not theirs.
 */
#include "SecondFamily.h"

#include <algorithm>
#include <cstring>

#include "BigEndian.h"
#include "UnitCore.h"
#include "orv/ModelTable.h"

namespace plt470sim {

namespace {
constexpr std::uint8_t kAscInvalidParameterList = 0x26;
constexpr std::uint16_t kNvmQualifier = 2;
constexpr std::uint8_t kPanelArea = 2;
constexpr std::uint32_t kFlashInfoLength = 40;
// Bounds both the LCD text taken by SEND 0x86 and the display text given by READ 0x6E.
constexpr std::uint32_t kLcdLimit = 80;
constexpr std::uint8_t kAppListKey[4] = {'e', 'c', 'h', 'o'};
constexpr std::uint8_t kLightReflective = 3, kLightTransparency = 4;

// The family's data types; those of model 12 alone are marked. The
// calibration's (READ 0x60, 0x61, 0x62, 0x66, SEND 0x82) serve the
// DoCalibration its driver runs after SET WINDOW when capability bit 2 is set.
constexpr std::uint8_t kReadTypes[] = {0x00, 0x60, 0x61, 0x62, 0x64, 0x66, 0x69, 0x6A, 0x6B,
                                       0x70, 0x71, 0x83, 0x90, 0xA0, 0xA1, 0xB0, 0xC1};
constexpr std::uint8_t kSendTypes[] = {0x81, 0x82, 0x83, 0x85, 0x86, 0x88, 0x89, 0x90, 0x93, 0xA0, 0xB0, 0xC1, 0xD0};
constexpr std::uint8_t kModel12Reads[] = {0x6D, 0x6E};
constexpr std::uint8_t kModel12Sends[] = {0x42, 0x6E};

template <std::size_t N>
bool listed(const std::uint8_t (&table)[N], std::uint8_t code)
{
    return std::find(std::begin(table), std::end(table), code) != std::end(table);
}

std::uint16_t qualifierOf(const Command& command)
{
    return std::uint16_t(readBe16(command.cdb + 4));
}

void refuse(Command& command, std::uint8_t asc)
{
    command.fail(sense::kKeyIllegalRequest, asc);
}

// Pads with zeros or cuts to the length, so a setup of another size still gives the fixed-length
// areas the handlers count on.
Bytes sized(const Bytes& given, std::size_t length)
{
    Bytes out = given;
    out.resize(length, 0);
    return out;
}
}  // namespace

SecondFamilySetup::SecondFamilySetup()
    : panelParameters{0x21, 0x42, 0x63},
      lcdText{'P', 'L', 'T', ' ', 'R', 'E', 'A', 'D', 'Y'},
      panelTable(kFamilyPanelTableLength, 0),
      lcdInformation(kFamilyLcdInformationLength, 0),
      appListCount(2)
{
    // The table as the unit keeps it: big-endian words; word 2 is the LCD display's length.
    for (unsigned w = 0; w < kFamilyPanelTableLength / 2; ++w)
        writeBe16(&panelTable[2 * w], std::uint16_t(0x0100 + w));
    const char display[] = "LINE ONE        \0LINE TWO";
    // The text contains a zero byte, so its length comes from the array and not from a string
    // function. Dropping the terminator leaves 16 + 1 + 8 = 25 bytes, and word 2 of the table
    // becomes 0x0019.
    lcdDisplay.assign(display, display + sizeof(display) - 1);
    writeBe16(&panelTable[4], std::uint16_t(lcdDisplay.size()));
    const std::uint8_t info[8] = {0x02, 0x10, 0xAA, 0xBB, 0x00, 0x50, 0x07, 0x01};
    std::copy(std::begin(info), std::end(info), lcdInformation.begin());
}

SecondFamily::SecondFamily(const SecondFamilySetup& setup, unsigned model)
    : model_(model),
      nvm_(sized(setup.nvm, kFamilyNvmLength)),
      stuckFrom_(setup.nvmStuckFrom),
      stuckTo_(setup.nvmStuckTo),
      panelParameters_(setup.panelParameters),
      lcdText_(setup.lcdText),
      reportedPanel_(setup.reportedPanelSize),
      reportedLcd_(setup.reportedLcdSize),
      flashFlags_(setup.flashFlags),
      panelTable_(sized(setup.panelTable, kFamilyPanelTableLength)),
      lcdDisplay_(setup.lcdDisplay),
      lcdInformation_(sized(setup.lcdInformation, kFamilyLcdInformationLength)),
      appListCount_(setup.appListCount)
{
}

// A model number not found in the table counts as not being model 12.
bool SecondFamily::model12() const
{
    const orv::ModelEntry* entry = orv::FindModel(int(model_));
    return entry && entry->kind == orv::ModelClass::Model12;
}

// Covers more than read() answers: 0x60 is known here, yet read() returns false for it. In turn
// read() does not look at the model for 0x6D and 0x6E, so that limit rests on this test.
bool SecondFamily::knowsRead(std::uint8_t dataType) const
{
    return listed(kReadTypes, dataType) || (model12() && listed(kModel12Reads, dataType));
}

bool SecondFamily::knowsSend(std::uint8_t dataType) const
{
    return listed(kSendTypes, dataType) || (model12() && listed(kModel12Sends, dataType));
}

bool SecondFamily::read(Command& command)
{
    Bytes& in = command.dataIn;
    switch (command.cdb[2]) {
    case 0x69:  // NVM from the address of SEND 0xD0
        // The size of dataIn is the length asked for. A range running past the end is refused
        // whole, and the address does not advance, so repeating the read gives the same bytes.
        if (nvmAddress_ + in.size() > nvm_.size()) {
            refuse(command, kAscInvalidParameterList);
            return true;
        }
        std::copy_n(nvm_.begin() + nvmAddress_, in.size(), in.begin());
        return true;
    case 0x6A: {  // flash information
        Bytes info(kFlashInfoLength, 0);
        info[1] = flashFlags_;
        // The sizes are those of the two parts of flash area 2, unless the setup gave others to
        // report. The default contents are 3 parameter bytes and 9 text characters.
        writeBe32(&info[2], reportedPanel_.value_or(std::uint32_t(panelParameters_.size())));
        writeBe32(&info[6], reportedLcd_.value_or(std::uint32_t(lcdText_.size())));
        std::copy_n(info.begin(), std::min(info.size(), in.size()), in.begin());
        return true;
    }
    case 0x6B: {  // flash area; area 2 is the panel's
        if (command.cdb[3] != kPanelArea)
            return false;
        // The LCD text follows directly after the parameters, 12 bytes in all with the default
        // contents. Asking for 13 is refused, and fewer gives the beginning.
        Bytes area = panelParameters_;
        area.insert(area.end(), lcdText_.begin(), lcdText_.end());
        if (in.size() > area.size()) {
            refuse(command, sense::kAscInvalidField);
            return true;
        }
        std::copy_n(area.begin(), in.size(), in.begin());
        return true;
    }
    case 0x6D:  // panel key table
        if (in.size() != kFamilyPanelTableLength) {
            refuse(command, sense::kAscInvalidField);
            return true;
        }
        in = panelTable_;
        return true;
    case 0x6E:  // LCD display text
        if (command.cdb[3] != 1 || in.size() > kLcdLimit) {
            refuse(command, sense::kAscInvalidField);
            return true;
        }
        // Positions beyond the stored text read as spaces, so a long request is filled to its end.
        for (std::size_t i = 0; i < in.size(); ++i)
            in[i] = i < lcdDisplay_.size() ? lcdDisplay_[i] : ' ';
        return true;
    case 0xC1:  // application list count, LCD information
        if (command.cdb[3] == 0 && in.size() == 4) {
            in.assign(4, 0);
            writeBe16(&in[0], appListCount_);
        } else if (command.cdb[3] == 1 && in.size() == kFamilyLcdInformationLength) {
            in = lcdInformation_;
        } else {
            refuse(command, sense::kAscInvalidField);
        }
        return true;
    default:
        return false;
    }
}

void SecondFamily::writeNvm(Command& command)
{
    const Bytes& out = command.dataOut;
    if (qualifierOf(command) != kNvmQualifier || out.empty()) {
        refuse(command, sense::kAscInvalidField);
        return;
    }
    // Tested before the loop, so a write that does not fit stores nothing.
    if (nvmAddress_ + out.size() > nvm_.size()) {
        refuse(command, kAscInvalidParameterList);
        return;
    }
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t at = nvmAddress_ + i;
        // Bytes from stuckFrom_ up to but not including stuckTo_ keep their value, and the command
        // still succeeds. With 4 and 6, three bytes written at address 4 change only byte 6, which
        // a host can notice only by reading back.
        if (at < stuckFrom_ || at >= stuckTo_)
            nvm_[at] = out[i];
    }
}

bool SecondFamily::send(Command& command)
{
    const Bytes& out = command.dataOut;
    const std::uint16_t qualifier = qualifierOf(command);
    switch (command.cdb[2]) {
    case 0xD0:  // NVM address
        // The length is tested first, so the two bytes are there when the address is read. A wrong
        // length and an address beyond the NVM give different sense codes.
        if (out.size() != 2 || readBe16(out.data()) >= nvm_.size()) {
            refuse(command, out.size() != 2 ? sense::kAscInvalidField : kAscInvalidParameterList);
            return true;
        }
        nvmAddress_ = std::uint16_t(readBe16(out.data()));
        return true;
    case 0x85:
        writeNvm(command);
        return true;
    case 0x86:  // qualifier 0: panel parameters (FF leaves one) or the LCD text
        if (qualifier != 0)
            return false;
        if (out.size() == 3) {
            // Ensures three entries exist before they are indexed, with FF for those missing. From
            // 21 42 63, sending FF 50 FF gives 21 50 63.
            panelParameters_.resize(std::max<std::size_t>(panelParameters_.size(), 3), 0xFF);
            for (int i = 0; i < 3; ++i)
                if (out[i] != 0xFF)
                    panelParameters_[i] = out[i];
            return true;
        }
        // The text form has the header 00 FF FF n followed by exactly n characters, so 00 FF FF 02
        // and two characters replace the text with those two. With n = 0 the text becomes empty.
        if (out.size() >= 4 && out[0] == 0 && out[1] == 0xFF && out[2] == 0xFF && out[3] == out.size() - 4 &&
            out[3] <= kLcdLimit) {
            lcdText_.assign(out.begin() + 4, out.end());
            return true;
        }
        return false;
    case 0x6E:  // a panel key: a simulated press (qualifier 3) or a button identity (byte 3 = 3)
        if (out.size() != 2 || !((qualifier == 3 && command.cdb[3] == 0) || (qualifier == 0 && command.cdb[3] == 3))) {
            refuse(command, sense::kAscInvalidField);
            return true;
        }
        // Keys are appended in order of arrival, and the flag tells a button identity from a
        // simulated press.
        keys_.push_back({std::uint16_t(readBe16(out.data())), command.cdb[3] == 3});
        return true;
    case 0x42:  // printable area
        if (out.size() != 12) {
            refuse(command, sense::kAscInvalidField);
            return true;
        }
        printableArea_ = out;
        return true;
    case 0xA0:  // the transparency light (3 reflective, 4 transparency); other values are the lamp's
        if (out.size() == 1 && (out[0] == kLightReflective || out[0] == kLightTransparency)) {
            lightMode_ = out[0];
            return true;
        }
        return false;
    case 0xC1:  // application list: count (0), data (1), key (2)
        if (qualifier == 0 && out.size() == 4) {
            // The count is in the first two of the four bytes, where READ 0xC1 also returns it.
            appListCount_ = std::uint16_t(readBe16(out.data()));
        } else if (qualifier == 1) {
            appListData_ = out;
        } else if (qualifier == 2 && out.size() == 4 && std::equal(out.begin(), out.end(), kAppListKey)) {
            appListKey_ = true;
        } else {
            refuse(command, sense::kAscInvalidField);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace plt470sim
