/*
 * Converts the front panel's big-endian records to host order and back, judges the reported area
 * sizes and plans key presses. No function keeps state; each works on the buffers or sizes its
 * caller passes in. PanelAreaUsable judges the sizes that ParseFlashSizes extracts, and
 * PlanSimulatedKeys turns a four-byte request into a list of key codes without pressing anything
 * itself.
 */
#include "Model7Panel.h"

#include <cstring>

#include "ByteOrder.h"

namespace kestrel {

FlashSizes ParseFlashSizes(const uint8_t* info) {
    FlashSizes sizes;
    sizes.flags = info[1];
    sizes.panel = LoadBe32(info + 2);
    sizes.lcd = LoadBe32(info + 6);
    sizes.prnu = LoadBe32(info + 10);
    sizes.debug = LoadBe32(info + 14);
    return sizes;
}

bool PanelAreaUsable(const FlashSizes& sizes) {
    // In 32 bits a panel size of 0xFFFFFFFF plus an LCD size of 4 would wrap to 3 and pass the
    // limit.
    const uint64_t whole = uint64_t(sizes.panel) + sizes.lcd;
    return sizes.panel >= kPanelParameterCount && whole <= kFlashAreaLimit;
}

void DecodePanelTable(const uint8_t* raw, uint8_t* table) {
    std::memcpy(table, raw, kPanelTableBytes);
    // Word 0 and bytes 34 to 39 keep their raw order, so PanelTableWord gives a host-order value
    // only for indexes 1 to 16.
    for (unsigned word = 1; word <= 16; ++word) {
        const uint16_t value = LoadBe16(raw + 2 * word);
        std::memcpy(table + 2 * word, &value, 2);
    }
}

uint16_t PanelTableWord(const uint8_t* table, unsigned index) {
    uint16_t value;
    std::memcpy(&value, table + 2 * index, 2);
    return value;
}

void DecodeLcdInformation(const uint8_t* reply, uint8_t* record) {
    const uint16_t value = LoadBe16(reply + 4);
    record[0] = reply[0];
    record[1] = reply[1];
    std::memcpy(record + 2, &value, 2);
    std::memcpy(record + 4, &value, 2);
    record[6] = reply[6];
    record[7] = reply[7];
}

void EncodePrintableArea(const uint8_t* area, uint8_t* out) {
    std::memcpy(out, area, kPrintableAreaBytes);
    for (int i = 0; i < 4; ++i) {
        uint16_t value;
        std::memcpy(&value, area + 2 * i, 2);
        StoreBe16(out + 2 * i, value);
    }
}

namespace {
void Press(std::vector<uint16_t>& keys, uint16_t key, unsigned times = 1) { keys.insert(keys.end(), times, key); }
}  // namespace

bool PlanSimulatedKeys(const uint8_t* request, std::vector<uint16_t>& keys) {
    keys.clear();
    constexpr uint8_t kFunction = 4;
    const uint8_t function = request[0], item = request[1], choice = request[2], number = request[3];
    if (function != kFunction) return false;
    // Next-key presses that reach each menu item (items 9, 4, 1, 8, 7, 6, 3, 2).
    int itemSteps = -1;
    if (item != 0) {
        static const uint8_t kItems[8] = {9, 4, 1, 8, 7, 6, 3, 2};
        // Later places in the list need fewer presses: item 9 takes seven, item 2 none. An item
        // not listed, such as 5, leaves -1 and is refused.
        for (int i = 0; i < 8; ++i)
            if (kItems[i] == item) itemSteps = 7 - i;
        if (itemSteps < 0) return false;
        if (choice < 1 || choice > 3) return false;
    }
    // All refusals come before the first press, so a refused request leaves the list empty.
    Press(keys, kKeyMenu);
    Press(keys, kKeyNext, 7);
    Press(keys, kKeyEnter);
    Press(keys, kKeyNext, 4);
    Press(keys, kKeyEnter, 2);
    Press(keys, kKeyOpen);
    if (item != 0) {
        Press(keys, kKeyMenu);
        Press(keys, kKeyNext, 6);
        Press(keys, kKeyEnter);
        Press(keys, kKeyNext);
        Press(keys, kKeyEnter);
        Press(keys, kKeyNext, unsigned(itemSteps));
        Press(keys, kKeyEnter);

        Press(keys, kKeyMenu);
        Press(keys, kKeyEnter);
        Press(keys, kKeyNext);
        Press(keys, kKeyEnter);
        // Indexed by choice, which is 1 to 3 here, so entry 0 is not reached.
        static const unsigned kChoiceSteps[4] = {0, 0, 2, 1};
        Press(keys, kKeyNext, kChoiceSteps[choice]);
        Press(keys, kKeyEnter);
    }
    const unsigned tens = number / 10, units = number % 10;
    // From 100 up there is no tens key: 123 presses only 3, while 7 presses 0 and then 7.
    if (tens <= 9) Press(keys, kDigitKeys[tens]);
    Press(keys, kDigitKeys[units]);
    Press(keys, kKeyStart);
    return true;
}

}  // namespace kestrel
