/*
 * Turns the argument list into an Options record and refuses command lines whose settings
 * contradict each other. ParseOptions walks the arguments once: plain options go straight into
 * their fields, while the readable scan settings are translated into numbered tags kept in
 * `named`, apart from the raw --tag ones in `tags`. Rules that involve several options are checked
 * after the walk, so the order of the arguments does not matter to them. Tag values stay text;
 * ParseNumber reads one as a fraction, and the deskew check relies on it.
 */
#include "Options.h"

#include <algorithm>
#include <cstdlib>

#include "CommandLine.h"

namespace isisscan {

namespace {
bool ParseInt(const std::string& text, long min, long max, long* out) { return cmdline::WholeNumber(text, min, max, out); }

// "N=V" or "N[I]=V"
bool ParseTag(const std::string& text, TagSetting* out) {
    // Splits at the first '=', so the value may hold more of them: "270=a=b" sets tag 270 to
    // "a=b".
    const size_t eq = text.find('=');
    if (eq == std::string::npos) return false;
    std::string name = text.substr(0, eq);
    long index = 0;
    // Looked for in the name only; a bracket in the value means nothing here.
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        if (name.back() != ']') return false;
        // The ']' is last and comes after the '[', so the length cannot go below 0. For "320[5]"
        // the bracket is at 3 and the size is 6: one character from position 4, "5".
        if (!ParseInt(name.substr(bracket + 1, name.size() - bracket - 2), 0, 0xFFFC, &index)) return false;
        name = name.substr(0, bracket);
    }
    long tag = 0;
    // Tag 0 is refused, and the upper bound keeps the cast to 16 bits exact.
    if (!ParseInt(name, 1, 0xFFFF, &tag)) return false;
    out->tag = static_cast<uint16_t>(tag);
    out->index = static_cast<uint16_t>(index);
    // "270=" passes with an empty value; what the text means is not judged here.
    out->value = text.substr(eq + 1);
    return true;
}
}  // namespace

// Nothing ties this text to ParseOptions: a new option or a changed limit has to be entered in
// both. The spellings -h, color and grey are taken there too.
const char* Usage() {
    return "usage: isisscan --driver NAME [settings] [--tag N=VALUE]... [--out FOLDER] [--prefix NAME]\n"
           "                [--pages N] [--batches N] [--probe] [--answer-boxes] [--quiet] [--list] [--dialog NAME]\n"
           "                [--page-tag N]... [--then-scan] [--dialog-flags N] [--help]\n"
           "  --driver NAME          ISIS driver module (name without .pxn, or its path)\n"
           "  --resolution DPI       scan resolution (tags 282 and 283)\n"
           "  --mode colour|gray|lineart\n"
           "                         colour: 3 x 8 bits, gray: 8 bits, lineart: 1 bit (tags 277 and 258)\n"
           "  --area LEFT,TOP,WIDTH,LENGTH\n"
           "                         the window in pixels at the resolution (tags 286, 287, 256, 257)\n"
           "  --jpeg QUALITY         JPEG pages of this quality, 1 to 100 (tags 259 and 4992)\n"
           "  --deskew               straighten the page (tag 4176): the largest page is scanned, so no --area\n"
           "  --tag N=VALUE          set tag N before scanning (N[I]=VALUE for element I);\n"
           "                         VALUE is a number, NUM/DEN, or a text; sent after the settings above\n"
           "  --out FOLDER           where the pages go (default: the current folder)\n"
           "  --prefix NAME          page file names NAME0001.tif, ... (default: page)\n"
           "  --pages N              scan at most N pages\n"
           "  --batches N            N batches one after the other (a flatbed batch is one page)\n"
           "  --probe                after each page a line of what the process holds\n"
           "  --cancel-after BYTES   cancel the page once it brought BYTES (tests)\n"
           "  --cancel-when FILE     cancel each page once FILE exists, also while the unit is read (tests)\n"
           "  --answer-boxes         press OK on every message box the driver shows, printing\n"
           "                         \"box: TITLE: TEXT\" (unattended runs)\n"
           "  --page-tag N           after each page, the value of tag N the driver sent with it\n"
           "                         (\"page P: tag N = V\" or \"page P: tag N not sent\")\n"
           "  --quiet                no progress line per page\n"
           "  --list                 list the driver's tags, values and choices instead of scanning\n"
           "  --dialog NAME          show the driver's dialog (about, settings, more, area, configure) instead\n"
           "  --then-scan            with --dialog: once the dialog is closed, scan with the settings it left\n"
           "  --dialog-flags N       with --dialog: the message's second argument (area: 0x4 reports a cancel,\n"
           "                         0x8 shows the preview); decimal or 0x hexadecimal, default 0\n"
           "  --help                 this text\n";
}

namespace {
constexpr uint16_t kTagDeskew = 4176;
constexpr uint16_t kTagXPosition = 286;
constexpr uint16_t kAreaTags[] = {kTagXPosition, 287, 256, 257};  // left, top, width, length

// Appends without replacing, so a repeated option leaves both settings in command line order. The
// index stays 0.
void Named(Options* o, uint16_t tag, const std::string& value) {
    TagSetting s;
    s.tag = tag;
    s.value = value;
    o->named.push_back(s);
}

// Looks at the tag number alone; element index and value do not matter.
bool Sets(const std::vector<TagSetting>& settings, uint16_t tag) {
    return std::any_of(settings.begin(), settings.end(), [tag](const TagSetting& s) { return s.tag == tag; });
}

// Whether deskew ends up on: the --tag settings go after the named ones, so
// the last setting of tag 4176 counts; a value that is no number counts as on.
bool DeskewOn(const Options& o) {
    // Points into the vectors of `o`, which stay unchanged while it is in use.
    const TagSetting* last = nullptr;
    // This order has to match the order of sending. With --deskew and --tag 4176=0 the last
    // setting is the 0, so deskew is off wherever the two stood on the command line.
    for (const std::vector<TagSetting>* settings : {&o.named, &o.tags})
        for (const TagSetting& s : *settings)
            if (s.tag == kTagDeskew) last = &s;
    if (!last) return false;
    int32_t numerator = 0, denominator = 1;
    // "0" and "0/5" both have numerator 0 and mean off; "1" means on, and so does a text that
    // ParseNumber refuses.
    return !ParseNumber(last->value, &numerator, &denominator) || numerator != 0;
}

// Why the area cannot go with deskew, or null when it can.
const char* AreaWithDeskew(const Options& o) {
    if (!DeskewOn(o)) return nullptr;
    // --area adds its four tags together, so finding the left position in `named` is enough to
    // know it was given. The message then names deskew the way the user asked for it, as --deskew
    // or as the tag.
    if (Sets(o.named, kTagXPosition))
        return Sets(o.named, kTagDeskew) ? "--area cannot go with --deskew: a straightened page is the largest page"
                                         : "--area cannot go with deskew (tag 4176): a straightened page is the "
                                           "largest page";
    // A single raw area tag is enough for a refusal, whatever its value: --deskew with --tag
    // 256=100 does not pass.
    for (uint16_t tag : kAreaTags)
        if (Sets(o.tags, tag))
            return "the area's tags (286, 287, 256, 257) cannot go with deskew: a straightened page is the largest "
                   "page";
    return nullptr;
}

// "LEFT,TOP,WIDTH,LENGTH" in pixels; WIDTH and LENGTH above 0.
bool ParseArea(const std::string& text, long area[4]) {
    // Start of the current field. After a comma at the very end it equals the text's size, where
    // substr still works and gives an empty field.
    size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        // The first three fields must end in a comma; the fourth takes all that is left, so for
        // "1,2,3,4,5" it is "4,5".
        const size_t comma = i < 3 ? text.find(',', at) : text.size();
        if (comma == std::string::npos) return false;
        // LEFT and TOP may be 0, WIDTH and LENGTH start at 1. On a failure the fields before it
        // are already stored in `area`, so the caller must not use it.
        if (!ParseInt(text.substr(at, comma - at), i < 2 ? 0 : 1, 1000000, &area[i])) return false;
        at = comma + 1;
    }
    return at == text.size() + 1;
}
}  // namespace

// On false, `o` keeps whatever was stored before the bad argument, so it is meaningful only after
// true. `error` must point to a string, since the refusals write to it unchecked.
bool ParseOptions(const std::vector<std::string>& args, Options* o, std::string* error) {
    for (size_t i = 0; i < args.size(); ++i) {
        // Bound once per round: TakeValue receives the address of `i`, yet `a` goes on naming the
        // option. The branches below rely on that when they compare or print `a` after taking the
        // value.
        const std::string& a = args[i];
        // `error` is handed on to TakeValue, so the branches return false at once without a
        // message of their own.
        auto value = [&](std::string* out) { return cmdline::TakeValue(args, &i, out, error); };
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
        } else if (a == "--cancel-when") {
            if (!value(&o->cancelWhen)) return false;
        } else if (a == "--prefix") {
            if (!value(&o->prefix)) return false;
        } else if (a == "--pages") {
            std::string t;
            long n = 0;
            if (!value(&t)) return false;
            // 0 is refused although it is the field's default: leaving the option out is how to
            // ask for every page. The upper bound fits an int.
            if (!ParseInt(t, 1, 100000, &n)) {
                *error = "bad page count \"" + t + "\"";
                return false;
            }
            o->maxPages = static_cast<int>(n);
        } else if (a == "--batches" || a == "--cancel-after") {
            std::string t;
            long n = 0;
            if (!value(&t)) return false;
            // Each limit fits the field it ends up in: an int for the batches, an unsigned long
            // for the bytes.
            if (!ParseInt(t, 1, a == "--batches" ? 1000000L : 2147483647L, &n)) {
                *error = "bad count \"" + t + "\" for " + a;
                return false;
            }
            if (a == "--batches")
                o->batches = static_cast<int>(n);
            else
                o->cancelAfter = static_cast<unsigned long>(n);
        } else if (a == "--page-tag") {
            std::string t;
            long tag = 0;
            if (!value(&t)) return false;
            if (!ParseInt(t, 1, 0xFFFF, &tag)) {
                *error = "bad tag number \"" + t + "\" for --page-tag";
                return false;
            }
            o->pageTags.push_back(static_cast<uint16_t>(tag));
        } else if (a == "--probe") {
            o->probe = true;
        } else if (a == "--answer-boxes") {
            o->answerBoxes = true;
        } else if (a == "--list") {
            o->list = true;
        } else if (a == "--dialog") {
            if (!value(&o->dialog)) return false;
            // The name is already stored when it is checked, which lets the message quote it from
            // the field.
            if (o->dialog != "about" && o->dialog != "settings" && o->dialog != "more" && o->dialog != "area" &&
                o->dialog != "configure") {
                *error = "unknown dialog \"" + o->dialog + "\" (about, settings, more, area, configure)";
                return false;
            }
        } else if (a == "--then-scan") {
            o->thenScan = true;
        } else if (a == "--dialog-flags") {
            std::string t;
            if (!value(&t)) return false;
            char* end = nullptr;
            // Base 0 goes by the prefix: "8" and "0x8" both give 8, while a leading 0 alone reads
            // as octal, so "010" is 8 as well.
            const unsigned long flags = std::strtoul(t.c_str(), &end, 0);
            // `end` at the terminator means the whole text was used. An empty text would pass that
            // test too, hence its own check.
            if (t.empty() || *end != '\0' || flags > 0xFFFFFFFFul) {
                *error = "bad flags \"" + t + "\" for --dialog-flags";
                return false;
            }
            // Where long has 32 bits, 0x80000000 and above turn negative; the later check compares
            // with 0 for inequality, so it still sees them.
            o->dialogFlags = static_cast<long>(flags);
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else if (a == "--quiet") {
            o->quiet = true;
        } else if (a == "--resolution") {
            std::string t;
            long dpi = 0;
            if (!value(&t)) return false;
            if (!ParseInt(t, 50, 9600, &dpi)) {
                *error = "bad resolution \"" + t + "\" (dots per inch, 50 to 9600)";
                return false;
            }
            // The same text goes to both directions, as typed; the parsed number serves only the
            // range check.
            Named(o, 282, t);
            Named(o, 283, t);
        } else if (a == "--mode") {
            std::string t;
            if (!value(&t)) return false;
            // Each mode sets both tags, so a later --mode fully overrides an earlier one: colour
            // then lineart ends with 277 = 1 and 258 = 1.
            if (t == "colour" || t == "color") {
                Named(o, 277, "3");
                Named(o, 258, "8");
            } else if (t == "gray" || t == "grey") {
                Named(o, 277, "1");
                Named(o, 258, "8");
            } else if (t == "lineart") {
                Named(o, 277, "1");
                Named(o, 258, "1");
            } else {
                *error = "bad mode \"" + t + "\" (colour, gray or lineart)";
                return false;
            }
        } else if (a == "--area") {
            std::string t;
            long area[4] = {};
            if (!value(&t)) return false;
            if (!ParseArea(t, area)) {
                *error = "bad area \"" + t + "\" (LEFT,TOP,WIDTH,LENGTH in pixels)";
                return false;
            }
            // AreaWithDeskew recognises --area by tag 286 alone, so this setting must stay among
            // the four.
            Named(o, 286, std::to_string(area[0]));
            Named(o, 287, std::to_string(area[1]));
            Named(o, 256, std::to_string(area[2]));
            Named(o, 257, std::to_string(area[3]));
        } else if (a == "--jpeg") {
            std::string t;
            long quality = 0;
            if (!value(&t)) return false;
            if (!ParseInt(t, 1, 100, &quality)) {
                *error = "bad JPEG quality \"" + t + "\" (1 to 100)";
                return false;
            }
            // 6 is TIFF's original JPEG compression scheme; without it the quality below would not
            // select JPEG pages.
            Named(o, 259, "6");
            Named(o, 4992, t);
        } else if (a == "--deskew") {
            Named(o, 4176, "1");
        } else {
            *error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    // Help needs no driver and skips the checks below. The walk is over by now, so an unknown
    // argument or a bad value next to --help is still refused.
    if (o->help) return true;
    // Deskew pins the area to the largest page: an area set with it, named or
    // as tags, would be dropped without a word.
    if (const char* clash = AreaWithDeskew(*o)) {
        *error = clash;
        return false;
    }
    if (o->driver.empty()) {
        *error = "--driver is missing";
        return false;
    }
    // An explicit --dialog-flags 0 looks the same as none and passes without --dialog.
    if (o->dialogFlags != 0 && o->dialog.empty()) {
        *error = "--dialog-flags goes with --dialog";
        return false;
    }
    if (o->thenScan && o->dialog.empty()) {
        *error = "--then-scan goes with --dialog";
        return false;
    }
    return true;
}

// Both outputs are written only on success. The fraction is not reduced: "600/2" stays 600 and 2.
bool ParseNumber(const std::string& text, int32_t* numerator, int32_t* denominator) {
    const size_t slash = text.find('/');
    long n = 0, d = 1;
    // Without a slash, substr runs to the end and takes the whole text. The bounds are symmetric,
    // so the numerator can be negated without overflow.
    if (!ParseInt(text.substr(0, slash), -2147483647L, 2147483647L, &n)) return false;
    // A denominator starts at 1, so "600/0" is refused and callers can divide by it.
    if (slash != std::string::npos && (!ParseInt(text.substr(slash + 1), 1, 2147483647L, &d))) return false;
    *numerator = static_cast<int32_t>(n);
    *denominator = static_cast<int32_t>(d);
    return true;
}

}  // namespace isisscan
