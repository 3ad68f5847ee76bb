// Text direction of whole letter pages: the morrel core (what morrel20.dll
// runs) beside tesseract's orientation detection (`tesseract --psm 0`, one
// thread). The pages are text in four fonts and sizes, drawn beforehand at
// 200 and 300 dpi, 1 bit, and turned 0, 90, 180 and 270 degrees clockwise.
//
// morrel: the fastest of BENCH_REPEAT runs per page (wall clock, one
// thread). tesseract: the processor time (user + system) of one run per page
// on a PBM file, less that of a run on a tiny blank page (start-up and
// loading its model); its "Orientation in degrees" is the clockwise turn of
// the content, as the core's answer is.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchTiming.h"
#include "OutlineFont.h"
#include "TestPages.h"
#include "TextDirection.h"

namespace {

using morreltest::BitPage;

struct PageKind {
    const char* font;
    double points;
};

// One page per entry is drawn at each resolution, so a result row gathers at most four pages. A
// font that cannot be loaded drops its pages and fails the whole run.
const PageKind kKinds[] = {
    {"DejaVuSans.ttf", 10},
    {"LiberationSerif-Regular.ttf", 12},
    {"DejaVuSansMono.ttf", 9},
    {"LiberationSans-Regular.ttf", 14},
};

// The kernel adds a child to this total only once it has ended and been waited for, and the total
// keeps growing. Only the difference of two calls says what one command cost.
double ChildSeconds() {
    rusage usage = {};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// tesseract's answer (-1 when it gives none) and its processor seconds.
int TesseractOrientation(const std::string& pbm, double& seconds) {
    // Both output streams are merged, so the orientation line is found on whichever one it is
    // printed. The path stands in single quotes and so must not contain one itself.
    const std::string command = "OMP_THREAD_LIMIT=1 tesseract '" + pbm + "' - --psm 0 2>&1";
    const double before = ChildSeconds();
    FILE* out = popen(command.c_str(), "r");
    int orientation = -1;
    // A line that does not match leaves the value alone, so -1 survives when no line gives an
    // orientation or the command cannot be started. The output is read to its end, which lets the
    // child finish writing.
    if (out) {
        char line[512];
        while (std::fgets(line, sizeof line, out)) std::sscanf(line, "Orientation in degrees: %d", &orientation);
        // This waits for the child, so it has to come before the second reading of the child
        // times.
        pclose(out);
    }
    seconds = ChildSeconds() - before;
    return orientation;
}

bool HaveTesseract() { return std::system("command -v tesseract >/dev/null 2>&1") == 0; }

// Sums over the pages of one resolution and turn, in seconds; the averages are formed only when
// printing. The same type, left at its zeros, collects the grand total.
struct Row {
    int dpi = 0, turn = 0, pages = 0;
    int morrelRight = 0, tesseractRight = 0;
    double morrelSeconds = 0, tesseractSeconds = 0;
};

}  // namespace

int main() {
    const int repeat = benchtools::Repeat();
    const bool tesseract = HaveTesseract();
    // mkdtemp replaces the X's in place and returns this same array, so it must be writable and
    // outlive every use of the folder name.
    char folderTemplate[] = "/tmp/morrel-bench-XXXXXX";
    const char* folder = mkdtemp(folderTemplate);
    if (!folder) {
        std::perror("mkdtemp");
        return 1;
    }

    double startup = 0;
    if (tesseract) {
        const std::string tiny = std::string(folder) + "/tiny.pbm";
        morreltest::WritePbm(morreltest::BlankPage(0.3, 0.3, 200), tiny);
        TesseractOrientation(tiny, startup);  // warm the file cache first
        TesseractOrientation(tiny, startup);
    }

    std::vector<Row> rows;
    bool failedFont = false;
    for (int dpi : {200, 300}) {
        // The four rows of a resolution are added before its pages are measured, so they are the
        // last four while the fonts are worked through.
        for (int turn : {0, 90, 180, 270}) rows.push_back(Row{dpi, turn});
        for (const PageKind& kind : kKinds) {
            morreltest::OutlineFont font;
            if (!font.Load(morreltest::FontPath(kind.font))) {
                std::fprintf(stderr, "font %s not found\n", kind.font);
                failedFont = true;
                continue;
            }
            const BitPage upright = morreltest::TextPage(font, kind.points, dpi, 8.5, 11);
            for (int t = 0; t < 4; ++t) {
                // With 300 dpi under way there are 8 rows, so t = 2 gives 8 - 4 + 2 = 6, the row
                // for 180 degrees.
                Row& row = rows[rows.size() - 4 + size_t(t)];
                const BitPage page = morreltest::Turned(upright, row.turn);
                // The view points into the page's bits, so the page has to live as long as the
                // view is used.
                const morrel::BitImageView view{page.bits.data(), page.sync, page.width, page.length, dpi};
                int answer = -1;
                const double best = benchtools::FastestMs(
                                        repeat, [&] { answer = morrel::RecognizeTextDirection(view); },
                                        benchtools::WallMs) /
                                    1e3;
                ++row.pages;
                row.morrelSeconds += best;
                row.morrelRight += answer == row.turn;
                if (tesseract) {
                    const std::string pbm = std::string(folder) + "/page.pbm";
                    morreltest::WritePbm(page, pbm);
                    double seconds = 0;
                    row.tesseractRight += TesseractOrientation(pbm, seconds) == row.turn;
                    // A run measured shorter than the start-up counts as zero instead of lowering
                    // the sum.
                    row.tesseractSeconds += std::max(0.0, seconds - startup);
                    std::remove(pbm.c_str());
                }
            }
        }
    }
    // rmdir removes only an empty folder, so the files go first. Without tesseract there is no
    // such file, and the failed removal is ignored.
    std::remove((std::string(folder) + "/tiny.pbm").c_str());
    rmdir(folder);

    std::printf("Text direction of letter pages, 1 bit (%d runs of the core per page; tesseract start-up %.0f ms "
                "subtracted)\n\n",
                repeat, startup * 1000);
    std::printf("| dpi | turn | pages | morrel right | morrel ms/page | tesseract right | tesseract ms/page | "
                "morrel / tesseract |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    Row total;
    for (const Row& r : rows) {
        // A row has no pages when no font could be loaded; it then shows 0 instead of dividing by
        // zero.
        const double m = r.pages ? r.morrelSeconds / r.pages * 1000 : 0;
        const double t = r.pages ? r.tesseractSeconds / r.pages * 1000 : 0;
        // The temporary strings live until printf returns, so their pointers stay valid. A ratio
        // of 0.012345 is cut, not rounded, to 0.0123.
        std::printf("| %d | %d | %d | %d | %.2f | %s | %s | %s |\n", r.dpi, r.turn, r.pages, r.morrelRight, m,
                    tesseract ? std::to_string(r.tesseractRight).c_str() : "-",
                    tesseract ? std::to_string(int(t + 0.5)).c_str() : "-",
                    tesseract && t > 0 ? (std::to_string(m / t).substr(0, 6)).c_str() : "-");
        total.pages += r.pages;
        total.morrelRight += r.morrelRight;
        total.tesseractRight += r.tesseractRight;
        total.morrelSeconds += r.morrelSeconds;
        total.tesseractSeconds += r.tesseractSeconds;
    }
    // The ratio of the summed times, so slow pages weigh more than they would in a mean of the
    // rows' ratios.
    const double ratio = total.tesseractSeconds > 0 ? total.morrelSeconds / total.tesseractSeconds : 0;
    std::printf("| all | | %d | %d | %.2f | %s | %s | %s |\n\n", total.pages, total.morrelRight,
                total.morrelSeconds / total.pages * 1000, tesseract ? std::to_string(total.tesseractRight).c_str() : "-",
                tesseract ? std::to_string(int(total.tesseractSeconds / total.pages * 1000 + 0.5)).c_str() : "-",
                tesseract ? std::to_string(ratio).substr(0, 6).c_str() : "-");
    // Pages of a missing font are never counted, so the two counts could agree without them; the
    // flag keeps that from passing.
    const bool allRight = total.morrelRight == total.pages && !failedFont;
    const bool fastEnough = tesseract && ratio <= 0.1;
    std::printf("Goal: every page right (%s), at a tenth of tesseract's time or less (%s).\n",
                allRight ? "met" : "NOT met", tesseract ? (fastEnough ? "met" : "NOT met") : "tesseract not installed");
    // Without tesseract the exit status rests on the core's answers alone.
    return allRight && (fastEnough || !tesseract) ? 0 : 1;
}
