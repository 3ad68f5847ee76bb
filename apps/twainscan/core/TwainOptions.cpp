/*
 * Turns the words of the command line into an Options and holds the help text for them.
 * ParseOptions walks the words once from left to right, compares each with the option names and
 * lets an option that needs a value take the following word. Numbers and frames pass through small
 * helpers that refuse bad syntax and values out of range. The first word that cannot be taken ends
 * the walk with false and a reason, while the fields set by earlier options keep their new values,
 * so the Options is complete only after true.
 */
#include "TwainOptions.h"

#include <cerrno>
#include <cstdlib>

#include "CommandLine.h"

namespace twainscan {

namespace {
// Decimal, or hexadecimal with 0x (capability ids).
bool WholeNumber(const std::string& text, long low, long high, long* value) {
    // Each whole number option comes through here, so counts and sizes take hexadecimal as
    // capability ids do: --cancel-after 0x4000 gives 16384.
    return cmdline::WholeNumber(text, low, high, value, 0);
}

// True only when strtod uses up the whole text and the number fits a double. *value may be written
// on failure too, so it counts only after true.
bool Decimal(const std::string& text, double* value) {
    // On an empty text strtod leaves end at the terminator, which the last check would take for a
    // fully read number.
    if (text.empty()) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // refuse a good number.
    errno = 0;
    *value = std::strtod(text.c_str(), &end);
    return !errno && !*end;
}

// Cuts the text at its commas into left, top, right and bottom. *frame is written only once all
// four have passed, so a refused text leaves it as it was.
bool ParseFrame(const std::string& text, Frame* frame) {
    double v[4];
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t comma = text.find(',', at);
        // The first three numbers must have a comma after them and the fourth must not: "0,0,1"
        // fails at i = 2, "0,0,1,1,1" at i = 3.
        if ((comma == std::string::npos) != (i == 3)) return false;
        // Decimal has to run first, since it fills the v[i] that the sign test reads.
        if (!Decimal(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at), &v[i]) || v[i] < 0)
            return false;
        // After the fourth number comma is npos and the sum wraps to 0, but the loop ends there
        // and at is not read again.
        at = comma + 1;
    }
    // The frame needs a width and a height above zero: "2,0,1,1" is refused because right 1 is not
    // beyond left 2.
    if (v[2] <= v[0] || v[3] <= v[1]) return false;
    *frame = Frame{v[0], v[1], v[2], v[3]};
    return true;
}
}  // namespace

// One string literal, so the caller has nothing to free. The defaults and exit codes are written
// out by hand here and must be changed together with Options and Exit.
const char* Usage() {
    return "usage: twainscan [options]\n"
           "  --list                 the TWAIN sources, one a line: id and product name\n"
           "  --source NAME          the source's product name (default: the manager's default)\n"
           "  --xfer native|file|memory   the transfer (default native)\n"
           "  --format tiff|bmp|jpeg the file transfer's format (jpeg for JPEG data)\n"
           "  --memory handle|pointer     the memory transfer's buffers (default pointer)\n"
           "  --mode colour|gray|lineart  ICAP_PIXELTYPE\n"
           "  --resolution DPI       ICAP_XRESOLUTION and ICAP_YRESOLUTION\n"
           "  --frame L,T,R,B        the image layout's frame in inches\n"
           "  --autosize             ICAP_AUTOSIZE on\n"
           "  --cap ID=VALUE         a capability set as one value of its current type (ID decimal or 0x...)\n"
           "  --get ID               show a capability's current value (\"capability 0x1013 = TRUE\"), in order\n"
           "                         with the --cap settings\n"
           "  --no-scan              open the source, set and show the capabilities, close\n"
           "  --count N              CAP_XFERCOUNT (default -1: every page)\n"
           "  --ui                   ShowUI: the source's dialog first\n"
           "  --sessions N           open, scan and close the manager and the source N times in this process\n"
           "                         (default 1)\n"
           "  --batches N            N sessions one after the other, the source kept open (a flatbed\n"
           "                         session is one page)\n"
           "  --probe                after each page a line of what the process holds\n"
           "  --cancel-after BYTES   end the memory transfer once it brought BYTES, as a cancel (tests)\n"
           "  --out FOLDER           where the pages go (default .)\n"
           "  --prefix TEXT          page file names: TEXT0001.tif, ... (default page)\n"
           "  --quiet                no line per page\n"
           "exit codes: 0 done, 1 usage, 2 no such source, 3 no device, 4 device in use, 5 cancelled, 6 failed\n";
}

// A repeated option overwrites its earlier value, except --cap and --get, which add up in one
// list. Fields of options that are not given stay as the caller passed them.
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Gets the loop's index by address so that it can move past the value, which is then not
        // read as an option. The reference a stays on the option's own word.
        auto value = [&](std::string* out) { return cmdline::TakeValue(args, &i, out, error); };
        std::string v;
        long n = 0;
        if (a == "--help") {
            // The walk goes on after --help, so a bad word later in the line still gives false.
            o->help = true;
        } else if (a == "--list") {
            o->list = true;
        } else if (a == "--quiet") {
            o->quiet = true;
        } else if (a == "--autosize") {
            o->autoSize = true;
        } else if (a == "--ui") {
            o->showUi = true;
        } else if (a == "--source") {
            if (!value(&o->source)) return false;
            // The name is already in o->source when its length is checked, so a refused name stays
            // there.
            if (o->source.empty() || o->source.size() > 33) {
                *error = "a source name has 1 to 33 characters";
                return false;
            }
        } else if (a == "--xfer") {
            if (!value(&v)) return false;
            if (v == "native") o->transfer = Transfer::kNative;
            else if (v == "file") o->transfer = Transfer::kFile;
            else if (v == "memory") o->transfer = Transfer::kMemory;
            else return *error = "bad transfer \"" + v + "\" (native, file or memory)", false;
        } else if (a == "--format") {
            if (!value(&v)) return false;
            if (v == "tiff") o->format = FileFormat::kTiff;
            else if (v == "bmp") o->format = FileFormat::kBmp;
            else if (v == "jpeg") o->format = FileFormat::kJpeg;
            else return *error = "bad format \"" + v + "\" (tiff, bmp or jpeg)", false;
        } else if (a == "--memory") {
            if (!value(&v)) return false;
            // The comma operator stores the reason first and then makes the return value false;
            // the other one-line refusals work the same way.
            if (v != "handle" && v != "pointer") return *error = "bad memory \"" + v + "\" (handle or pointer)", false;
            o->memoryHandle = v == "handle";
        } else if (a == "--mode") {
            if (!value(&v)) return false;
            // These are TWAIN's TWPT_ numbers: 2 is RGB, 1 gray and 0 black and white.
            if (v == "colour" || v == "color") o->pixelType = 2;
            else if (v == "gray" || v == "grey") o->pixelType = 1;
            else if (v == "lineart") o->pixelType = 0;
            else return *error = "bad mode \"" + v + "\" (colour, gray or lineart)", false;
        } else if (a == "--resolution") {
            if (!value(&v)) return false;
            if (!WholeNumber(v, 1, 32767, &n)) return *error = "bad resolution \"" + v + "\"", false;
            o->resolution = static_cast<int>(n);
        } else if (a == "--frame") {
            if (!value(&v)) return false;
            if (!ParseFrame(v, &o->frame)) return *error = "bad frame \"" + v + "\" (L,T,R,B in inches)", false;
            // Set only after a good parse, and tells a given frame from the all-zero default.
            o->frameSet = true;
        } else if (a == "--cap") {
            if (!value(&v)) return false;
            // Splits at the first '=', so the value may hold further ones.
            const size_t eq = v.find('=');
            if (eq == std::string::npos || !WholeNumber(v.substr(0, eq), 1, 0xFFFF, &n))
                return *error = "bad capability \"" + v + "\" (ID=VALUE)", false;
            // The id was held to 1 to 0xFFFF, so the cast loses nothing. The value stays text
            // here, as it is to be set in the capability's current type.
            o->caps.push_back(CapSetting{static_cast<uint16_t>(n), v.substr(eq + 1), false});
        } else if (a == "--get") {
            if (!value(&v)) return false;
            if (!WholeNumber(v, 1, 0xFFFF, &n)) return *error = "bad capability \"" + v + "\" (ID)", false;
            // Reads share the list with the settings, which is what keeps the order of --get and
            // --cap.
            o->caps.push_back(CapSetting{static_cast<uint16_t>(n), std::string(), true});
        } else if (a == "--no-scan") {
            o->scan = false;
        } else if (a == "--count") {
            if (!value(&v)) return false;
            // The range from -1 to 32767 takes in 0, so 0 is refused on its own; -1 stands for
            // every page.
            if (!WholeNumber(v, -1, 32767, &n) || n == 0) return *error = "bad count \"" + v + "\" (-1 or 1 and more)", false;
            o->count = static_cast<int>(n);
        } else if (a == "--sessions") {
            if (!value(&v)) return false;
            if (!WholeNumber(v, 1, 100, &n)) return *error = "bad sessions \"" + v + "\" (1 to 100)", false;
            o->sessions = static_cast<int>(n);
        } else if (a == "--batches") {
            if (!value(&v)) return false;
            if (!WholeNumber(v, 1, 1000000, &n)) return *error = "bad batches \"" + v + "\" (1 and more)", false;
            o->batches = static_cast<int>(n);
        } else if (a == "--cancel-after") {
            if (!value(&v)) return false;
            // The upper bound is the largest long on Windows, where long has 32 bits. 0 is refused
            // because the field uses it for never.
            if (!WholeNumber(v, 1, 2147483647L, &n)) return *error = "bad cancel-after \"" + v + "\" (bytes)", false;
            o->cancelAfter = static_cast<unsigned long>(n);
        } else if (a == "--probe") {
            o->probe = true;
        } else if (a == "--out") {
            if (!value(&o->outFolder)) return false;
        } else if (a == "--prefix") {
            if (!value(&o->prefix)) return false;
        } else {
            *error = "unknown option \"" + a + "\"";
            return false;
        }
    }
    // Options are not checked against each other: --format bmp beside --xfer memory is taken, and
    // both fields are set.
    return true;
}

}  // namespace twainscan
