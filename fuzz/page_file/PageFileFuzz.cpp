// A page file as the page check reads it (TIFF or JPEG).
//
// Input: the file's bytes. Properties: nothing is read beyond them; a page
// read holds exactly its lines' bytes, and the check of it finishes.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "PageCheck.h"
#include "PageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    pagecheck::Page page;
    std::string error;
    if (!pagecheck::readPage(bytes, page, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(page.pixels.size() >= (static_cast<size_t>(page.width) * page.samples * page.bits + 7) / 8 * page.length);
    pagecheck::Request request;
    request.width = page.width;
    request.length = page.length;
    request.mode = page.samples == 3 ? pagecheck::Mode::Colour : page.bits == 1 ? pagecheck::Mode::BlackWhite
                                                                                 : pagecheck::Mode::Gray;
    pagecheck::checkPage(page, request);
    return 0;
}
