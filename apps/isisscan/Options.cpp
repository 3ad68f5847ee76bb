#include "Options.h"

#include <cerrno>
#include <cstdlib>

namespace isisscan {

namespace {
bool ParseInt(const std::string& text, long min, long max, long* out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < min || v > max) return false;
    *out = v;
    return true;
}

// "N=V" or "N[I]=V"
bool ParseTag(const std::string& text, TagSetting* out) {
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    std::string name = text.substr(0, eq);
    long index = 0;
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        if (name.back() != ']') return false;
        if (!ParseInt(name.substr(bracket + 1, name.size() - bracket - 2), 0, 0xFFFC, &index)) return false;
        name = name.substr(0, bracket);
    }
    long tag = 0;
    if (!ParseInt(name, 1, 0xFFFF, &tag)) return false;
    out->tag = static_cast<uint16_t>(tag);
    out->index = static_cast<uint16_t>(index);
    out->value = text.substr(eq + 1);
    return true;
}
}  // namespace

const char* Usage() {
    return "usage: isisscan --driver NAME [--tag N=VALUE]... [--out FOLDER] [--prefix NAME] [--pages N] [--list]\n"
           "  --driver NAME   ISIS driver module (name without .pxn, or its path)\n"
           "  --tag N=VALUE   set tag N before scanning (N[I]=VALUE for element I);\n"
           "                  VALUE is a number, NUM/DEN, or a text\n"
           "  --out FOLDER    where the pages go (default: the current folder)\n"
           "  --prefix NAME   page file names NAME0001.tif, ... (default: page)\n"
           "  --pages N       scan at most N pages\n"
           "  --list          list the driver's tags, values and choices instead of scanning\n";
}

bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= args.size()) {
                *error = a + " needs a value";
                return false;
            }
            *out = args[++i];
            return true;
        };
        if (a == "--driver") {
            if (!value(&o->driver)) return false;
        } else if (a == "--tag") {
            std::string t;
            TagSetting s;
            if (!value(&t)) return false;
            if (!ParseTag(t, &s)) {
                *error = "bad tag setting \"" + t + "\" (expected N=VALUE)";
                return false;
            }
            o->tags.push_back(s);
        } else if (a == "--out") {
            if (!value(&o->outFolder)) return false;
        } else if (a == "--prefix") {
            if (!value(&o->prefix)) return false;
        } else if (a == "--pages") {
            std::string t;
            long n = 0;
            if (!value(&t)) return false;
            if (!ParseInt(t, 1, 100000, &n)) {
                *error = "bad page count \"" + t + "\"";
                return false;
            }
            o->maxPages = static_cast<int>(n);
        } else if (a == "--list") {
            o->list = true;
        } else {
            *error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    if (o->driver.empty()) {
        *error = "--driver is missing";
        return false;
    }
    return true;
}

bool ParseNumber(const std::string& text, int32_t* numerator, int32_t* denominator) {
    const size_t slash = text.find('/');
    long n = 0, d = 1;
    if (!ParseInt(text.substr(0, slash), -2147483647L, 2147483647L, &n)) return false;
    if (slash != std::string::npos && (!ParseInt(text.substr(slash + 1), 1, 2147483647L, &d))) return false;
    *numerator = static_cast<int32_t>(n);
    *denominator = static_cast<int32_t>(d);
    return true;
}

}  // namespace isisscan
