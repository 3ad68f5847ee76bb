// The names the data source builds from settings and from a caller: the
// simulation name from setscan.ini's "FeederDriverName", the redirected name
// of a CreateFileA call from PFS.ini's "smp396TempPath", and GetTempPathA's
// answer for any size.
//
// Input: a selector byte, a size (16 bits), then texts split at the first 0.
// Properties: the simulation name fits its 128-byte buffer and begins with
// "Norvi "; a redirected name is below 260 bytes, begins with the folder and
// ends with the part after the name's last backslash, and a name is redirected
// exactly when it holds the maker's folder; the temporary path answer never
// writes past the given size and is the folder's length, or its length plus
// one when it does not fit.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "FuzzInput.h"
#include "RedirectName.h"
#include "SimulationName.h"

using namespace orv::twain;

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orvfuzz::FuzzInput in(data, size);
    const uint8_t selector = in.U8();
    const uint32_t bufferSize = in.U16() % 600;
    const std::vector<uint8_t> rest = in.Rest();
    const std::string all(rest.begin(), rest.end());
    const size_t zero = all.find('\0');
    const std::string first = all.substr(0, zero);
    const std::string second = zero == std::string::npos ? std::string() : all.substr(zero + 1);
    const std::string secondText = second.substr(0, second.find('\0'));

    switch (selector % 3) {
    case 0: {
        const std::string name = SimulationName(first);
        FUZZ_CHECK(name.size() < kSimulationNameBuffer);
        FUZZ_CHECK(name.rfind("Norvi ", 0) == 0);
        break;
    }
    case 1: {
        std::string out;
        const Redirect r = RedirectedName(first.c_str(), secondText, out);
        const bool under = Lower(first).find(Lower(kRedirectedFolderPart)) != std::string::npos;
        FUZZ_CHECK(under == (r != Redirect::Unchanged));
        if (r == Redirect::Redirected) {
            const size_t slash = first.rfind('\\');
            const std::string file = slash == std::string::npos ? first : first.substr(slash + 1);
            FUZZ_CHECK(out.size() < kMaxPathBytes);
            FUZZ_CHECK(out == secondText + "\\" + file);
        }
        break;
    }
    default: {
        constexpr size_t kGuard = 16;
        std::vector<char> buffer(bufferSize + kGuard, '#');
        const uint32_t n = TempPathAnswer(first, bufferSize, buffer.data());
        const uint32_t length = static_cast<uint32_t>(first.size() + 1);
        FUZZ_CHECK(std::all_of(buffer.begin() + bufferSize, buffer.end(), [](char c) { return c == '#'; }));
        if (bufferSize > length) {
            FUZZ_CHECK(n == length);
            FUZZ_CHECK(std::string(buffer.data()) == first + "\\");
        } else {
            FUZZ_CHECK(n == length + 1);
            FUZZ_CHECK(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == '#'; }));
        }
        break;
    }
    }
    return 0;
}
