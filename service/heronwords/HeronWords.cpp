// heronwords: provisions the service tool's login words. Reads the words from
// standard input, one a line (never from the command line, which other
// processes can read), and makes a salted PBKDF2-SHA-256 record of each.
//
//   heronwords            writes a REGEDIT4 fragment of the setting to standard output
//   heronwords --apply    writes the setting into HKLM itself (needs the right to)
//   heronwords --rounds N rounds per record (default 20000)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LoginWords.h"

namespace {

constexpr size_t kSaltBytes = 16;
constexpr const char* kKeyPath = "SOFTWARE\\Norvi Electronics Inc.\\heron";
constexpr const char* kValueName = "LoginWords";

// The system's cryptographic generator (advapi32's RtlGenRandom).
extern "C" BOOLEAN WINAPI SystemFunction036(PVOID buffer, ULONG length);

bool RandomSalt(std::vector<uint8_t>* salt) {
    salt->assign(kSaltBytes, 0);
    return SystemFunction036(salt->data(), static_cast<ULONG>(salt->size())) != FALSE;
}

// The REG_MULTI_SZ data (records are ASCII): each record, its terminator, and
// the list's; in UTF-16 for the registry, in single bytes for a REGEDIT4
// fragment, whose import widens them.
std::string MultiString(const std::vector<std::string>& records, bool wide) {
    const std::string zero(wide ? 2 : 1, '\0');
    std::string data;
    for (const std::string& record : records) {
        for (char c : record) data += wide ? std::string{c, '\0'} : std::string(1, c);
        data += zero;
    }
    data += zero;
    return data;
}

void PrintFragment(const std::string& data) {
    printf("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\%s]\r\n\"%s\"=hex(7):", kKeyPath, kValueName);
    int column = 22;
    for (size_t i = 0; i < data.size(); ++i) {
        printf("%02x%s", static_cast<unsigned char>(data[i]), i + 1 < data.size() ? "," : "");
        column += 3;
        if (column > 76 && i + 1 < data.size()) {
            printf("\\\r\n  ");
            column = 2;
        }
    }
    printf("\r\n");
}

bool Apply(const std::string& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKeyPath, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG rc = RegSetValueExW(key, L"LoginWords", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                                   static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
    bool apply = false;
    uint32_t rounds = heron::kLoginDefaultIterations;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--apply") == 0) {
            apply = true;
        } else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = static_cast<uint32_t>(strtoul(argv[++i], nullptr, 10));
        } else {
            fprintf(stderr, "usage: heronwords [--apply] [--rounds N] < words\n");
            return 2;
        }
    }
    if (rounds < heron::kLoginMinIterations || rounds > heron::kLoginMaxIterations) {
        fprintf(stderr, "heronwords: rounds must lie in %u..%u\n", heron::kLoginMinIterations,
                heron::kLoginMaxIterations);
        return 2;
    }

    std::vector<std::string> records;
    char line[256];
    while (fgets(line, sizeof(line), stdin)) {
        std::string word(line);
        while (!word.empty() && (word.back() == '\n' || word.back() == '\r')) word.pop_back();
        heron::WipeBytes(line, sizeof(line));
        if (word.empty()) continue;
        if (word.size() > 16) {
            fprintf(stderr, "heronwords: a word has more than 16 characters\n");
            return 2;
        }
        std::vector<uint8_t> salt;
        if (!RandomSalt(&salt)) {
            fprintf(stderr, "heronwords: no random salt\n");
            return 1;
        }
        records.push_back(heron::FormatLoginRecord(heron::MakeLoginRecord(word, salt, rounds)));
        heron::WipeBytes(&word[0], word.size());
    }
    if (records.empty()) {
        fprintf(stderr, "heronwords: no word on standard input\n");
        return 2;
    }
    if (apply) {
        if (!Apply(MultiString(records, true))) {
            fprintf(stderr, "heronwords: cannot write HKLM\\%s \"%s\"\n", kKeyPath, kValueName);
            return 1;
        }
        return 0;
    }
    _setmode(_fileno(stdout), _O_BINARY);  // the fragment's line ends as written
    PrintFragment(MultiString(records, false));
    return 0;
}
