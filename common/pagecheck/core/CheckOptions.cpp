/*
 * Turns the command line into the request that the page is checked against. One pass over the
 * arguments fills the options and stops at the first bad one with its reason in `error`; lists of
 * whole numbers go through one strict parser. What needs several options together, the check for
 * missing ones and the window's place on the glass, waits until the pass is over, so the order of
 * options is free.
 */
#include "CheckOptions.h"

#include <cmath>
#include <cstdlib>

namespace pagecheck {

namespace {
// "a,b,..." as exactly `count` whole numbers from 0 to 10^7.
bool numbers(const std::string& text, std::size_t count, std::vector<long>& out)
{
    out.clear();
    std::size_t at = 0;
    // `<=` lets an empty text or a trailing comma reach the empty-part test: "300," comes round
    // with `at` at 4, the text's size, and is refused.
    while (at <= text.size()) {
        const std::size_t comma = text.find(',', at);
        const std::string part = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Digits only shuts out signs and blanks, and at most eight of them keep the value within
        // a 32-bit long.
        if (part.empty() || part.size() > 8 || part.find_first_not_of("0123456789") != std::string::npos)
            return false;
        out.push_back(std::strtol(part.c_str(), nullptr, 10));
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return out.size() == count;
}
}  // namespace

bool parseCheckOptions(const std::vector<std::string>& arguments, CheckOptions& options, std::string& error)
{
    // Nothing of the caller's earlier options survives; after a failure they hold what was read up
    // to the bad argument.
    options = CheckOptions();
    std::vector<long> area;
    bool resolutionGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& a = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        std::vector<long> v;
        // The one option without a value, so it is tested before the check that lets the branches
        // below take `arguments[++i]`.
        if (a == "--rear") {
            options.request.rear = true;
        } else if (a.rfind("--", 0) == 0 && !hasValue) {
            error = a + " needs a value";
            return false;
        } else if (a == "--resolution") {
            const std::string& text = arguments[++i];
            if (numbers(text, 1, v) && v[0] > 0) {
                options.request.xResolution = options.request.yResolution = std::uint32_t(v[0]);
            } else if (numbers(text, 2, v) && v[0] > 0 && v[1] > 0) {
                options.request.xResolution = std::uint32_t(v[0]);
                options.request.yResolution = std::uint32_t(v[1]);
            } else {
                error = "--resolution takes X or X,Y dpi";
                return false;
            }
            resolutionGiven = true;
        } else if (a == "--area") {
            if (!numbers(arguments[++i], 4, area) || area[2] == 0 || area[3] == 0) {
                error = "--area takes X,Y,WIDTH,LENGTH in pixels";
                return false;
            }
        } else if (a == "--mode") {
            const std::string& mode = arguments[++i];
            if (mode == "colour" || mode == "color")
                options.request.mode = Mode::Colour;
            else if (mode == "gray" || mode == "grey")
                options.request.mode = Mode::Gray;
            else if (mode == "bw")
                options.request.mode = Mode::BlackWhite;
            else {
                error = "--mode takes colour, gray or bw";
                return false;
            }
        } else if (a == "--turn") {
            // The remainder alone would let 450 through, hence the upper bound too.
            if (!numbers(arguments[++i], 1, v) || v[0] % 90 || v[0] >= 360) {
                error = "--turn takes 0, 90, 180 or 270";
                return false;
            }
            options.request.turn = int(v[0]);
        } else if (a == "--deskew") {
            const std::string& text = arguments[++i];
            char* end = nullptr;
            const double degrees = std::strtod(text.c_str(), &end);
            // An empty text would pass as 0 degrees, so it is tested by itself; the negated
            // comparison also refuses NaN.
            if (text.empty() || *end != 0 || !(std::fabs(degrees) <= 45)) {
                error = "--deskew takes the degrees the page was laid turned by, -45 to 45";
                return false;
            }
            // Set even for 0 degrees: the checker then still judges the page as a straightened
            // one.
            options.request.deskew = true;
            options.request.laidDegrees = degrees;
        } else if (a == "--emphasis") {
            if (!numbers(arguments[++i], 1, v) || v[0] > 5) {
                error = "--emphasis takes the edge emphasis level, 0 to 5";
                return false;
            }
            options.request.emphasis = int(v[0]);
        } else if (a == "--sheet") {
            if (!numbers(arguments[++i], 1, v) || v[0] > 40) {
                error = "--sheet takes 0 to 40";
                return false;
            }
            options.request.sheet = int(v[0]);
        } else if (a.rfind("--", 0) == 0) {
            error = "unknown option " + a;
            return false;
        } else if (options.file.empty()) {
            options.file = a;
        } else {
            error = "one page file only";
            return false;
        }
    }
    // `area` is filled only by a valid --area, as a bad one has already returned, so empty means
    // not given.
    if (options.file.empty() || !resolutionGiven || area.empty()) {
        error = "a page file, --resolution and --area are needed";
        return false;
    }
    Request& r = options.request;
    // The corner goes from pixels to 1/1200 inch, rounded down: X 150 at 300 dpi gives 150 * 1200
    // / 300 = 600. Width and length stay in pixels.
    r.left = std::int32_t(area[0] * 1200 / long(r.xResolution));
    r.top = std::int32_t(area[1] * 1200 / long(r.yResolution));
    r.width = std::uint32_t(area[2]);
    r.length = std::uint32_t(area[3]);
    return true;
}

}  // namespace pagecheck
