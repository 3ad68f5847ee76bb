// The user preference store's outside texts: the section list a profile read
// hands back (GetPrivateProfileSectionNames, the store being any file a user
// restored), the driver's version text of PIX_DRV_GET_STRING (128 bytes, not
// always terminated), names typed by the user, and the PFS.ini limits.
//
// Input: the two limits (32 bits each, signed), a selector byte, then the
// text. Properties: the read buffer is 1 to 1 MiB bytes; the section list
// gives names without a terminator, none empty, whose lengths with their
// terminators never pass the buffer; the version is a tail of the text read
// within 128 bytes; a name holding "\", "[", "]" or "=" is invalid; a name put
// in a message appears there whole.
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "PreferenceRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orv::ui;
    orvfuzz::FuzzInput in(data, size);
    const int32_t maxChars = static_cast<int32_t>(in.U32());
    const int32_t maxEntries = static_cast<int32_t>(in.U32());
    const uint8_t selector = in.U8();
    const std::vector<uint8_t> bytes = in.Rest();
    const char* text = reinterpret_cast<const char*>(bytes.data());

    const uint32_t buffer = SectionBufferBytes(maxChars, maxEntries);
    FUZZ_CHECK(buffer >= 1 && buffer <= kMaxSectionBufferBytes);

    size_t used = 0;
    for (const std::string& name : SplitSectionNames(text, bytes.size())) {
        FUZZ_CHECK(!name.empty());
        FUZZ_CHECK(name.find('\0') == std::string::npos);
        used += name.size() + 1;
    }
    FUZZ_CHECK(used <= bytes.size() + 1);

    const size_t window = bytes.size() < 128 ? bytes.size() : 128;
    const std::string version = DriverVersionFrom(text, window);
    FUZZ_CHECK(version.size() <= window);
    FUZZ_CHECK(version.find('\0') == std::string::npos);
    if (!version.empty()) FUZZ_CHECK(std::string(text, window).find(version) != std::string::npos);

    const std::string name(text, bytes.size());
    if (name.find_first_of("\\[]=") != std::string::npos || name.empty()) FUZZ_CHECK(IsInvalidPreferenceName(name));
    const std::string message = WithName(selector & 1 ? "Delete '%s'?" : "%s%s", name);
    FUZZ_CHECK(message.find(name) != std::string::npos);

    std::string path;
    if (BackupCopyPath(name, &path)) FUZZ_CHECK(path.size() <= kMaxCopyPathChars && path.compare(0, name.size(), name) == 0);
    return 0;
}
