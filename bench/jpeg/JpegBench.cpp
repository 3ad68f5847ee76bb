// save_JPEG against its reference, natively on one core: the portable core of
// orvjpeg.dll (the whole entry: the file included) against libjpeg-turbo's own
// API with its SIMD code writing the same file (the library's stdio
// destination, the same blue, green, red lines and settings), and for
// information the API's scalar path and cjpeg as a program, at qualities 75
// and 90, on a corpus of A4 pages made once (seeded): a photo-like colour page,
// a colour and a gray text page, each at 200 and 300 dpi. Every file is decoded
// by djpeg for its PSNR against the page. Times are the fastest of
// BENCH_REPEAT runs (default 5; the fastest is the least disturbed by other
// work on the machine's shared cores); the core's and the SIMD API's runs
// alternate, twice as many (at least ten), so a change of the machine's load
// falls on both, and count this thread's processor time (writing the file
// included), which the load disturbs far less than wall time.
//
// The goal on every page and quality: the core within 1.1 times the SIMD API's
// time, with the same bytes and the same PSNR. The program exits 1 when a page
// misses it.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "BenchTiming.h"
#include "JpegWriter.h"
#include "orv/OrvJpegApi.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kCorpusSeed = 470;
constexpr double kA4WidthInches = 8.27;
constexpr double kA4LengthInches = 11.69;
constexpr int kQualities[] = {75, 90};
constexpr double kGoalTimeShare = 1.1;  // the core within 1.1 times the SIMD API's time

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// A page as the bench reads it: packed R,G,B or gray lines.
struct Image {
    int width = 0;
    int length = 0;
    int samples = 0;
    std::vector<uint8_t> pixels;
};

bool ReadPnm(const fs::path& path, Image& image) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> image.width >> image.length >> maxValue;
    in.get();
    if (!in || maxValue != 255 || (magic != "P5" && magic != "P6")) return false;
    image.samples = magic == "P6" ? 3 : 1;
    image.pixels.resize(size_t(image.width) * image.length * image.samples);
    in.read(reinterpret_cast<char*>(image.pixels.data()), std::streamsize(image.pixels.size()));
    return bool(in);
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 std::streamsize(bytes.size()));
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Run(const std::string& command) { return std::system(command.c_str()) == 0; }

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// Words of a business letter, drawn with a seeded generator: the same text at
// every run.
std::string LetterText(int lines, uint32_t seed) {
    static const char* const kWords[] = {
        "scanner", "the", "of", "invoice", "amount", "delivery", "and", "page", "order", "customer", "to",
        "please", "account", "number", "received", "total", "for", "with", "date", "payment", "item", "a",
        "quantity", "service", "report", "document", "unit", "is", "in", "reference", "shipment", "price"};
    std::string text;
    uint32_t state = seed;
    for (int l = 0; l < lines; ++l) {
        int column = 0;
        while (column < 70) {
            state = state * 1664525u + 1013904223u;
            const char* word = kWords[(state >> 8) % (sizeof(kWords) / sizeof(kWords[0]))];
            text += word;
            text += ' ';
            column += int(std::string(word).size()) + 1;
        }
        text += '\n';
    }
    return text;
}

// The corpus, made by ImageMagick once into dir (kept between runs).
struct CorpusPage {
    std::string name;
    fs::path file;
};

std::vector<CorpusPage> MakeCorpus(const fs::path& dir) {
    fs::create_directories(dir);
    std::vector<CorpusPage> pages;
    for (int dpi : {200, 300}) {
        const int width = int(std::lround(kA4WidthInches * dpi));
        const int length = int(std::lround(kA4LengthInches * dpi));
        const std::string size = std::to_string(width) + "x" + std::to_string(length);
        const std::string density = " -density " + std::to_string(dpi) + " -units PixelsPerInch";
        const fs::path photo = dir / ("photo-" + std::to_string(dpi) + ".ppm");
        const fs::path colourText = dir / ("text-colour-" + std::to_string(dpi) + ".ppm");
        const fs::path grayText = dir / ("text-gray-" + std::to_string(dpi) + ".pgm");
        if (!fs::exists(photo)) {
            // A seeded plasma, softened: smooth areas and fine detail, like a photograph.
            Run("convert -seed " + std::to_string(kCorpusSeed) + " -size " + size + " plasma:fractal -blur 0x" +
                std::to_string(dpi / 150) + density + " -depth 8 ppm:" + Quote(photo));
        }
        if (!fs::exists(colourText) || !fs::exists(grayText)) {
            const int margin = dpi;  // one inch
            const std::string letter = LetterText(44, kCorpusSeed);
            std::ostringstream draw;
            draw << "convert -size " << size << " xc:white" << density
                 << " -fill '#1f4e9c' -draw 'rectangle " << margin << "," << margin / 2 << " " << margin * 2 << ","
                 << margin << "'"
                 << " -font " << kBoldFont << " -pointsize 20 -fill '#1f4e9c' -annotate +" << margin * 2 + margin / 4
                 << "+" << margin << " 'Delivery Report'"
                 << " -fill '#c0392b' -draw 'rectangle " << margin << "," << margin + dpi / 5 << " " << width - margin
                 << "," << margin + dpi / 5 + dpi / 50 << "'"
                 << " -font " << kFont << " -pointsize 10 -fill black -annotate +" << margin << "+"
                 << margin * 2 << " '" << letter << "'"
                 << " -depth 8";
            Run(draw.str() + " ppm:" + Quote(colourText));
            Run("convert " + Quote(colourText) + " -colorspace Gray -depth 8 pgm:" + Quote(grayText));
        }
        pages.push_back({"photo-like colour " + std::to_string(dpi) + " dpi", photo});
        pages.push_back({"colour text " + std::to_string(dpi) + " dpi", colourText});
        pages.push_back({"gray text " + std::to_string(dpi) + " dpi", grayText});
    }
    return pages;
}

// The settings save_JPEG uses: defaults (baseline, 4:2:0), the quality, the
// accurate integer DCT; colour pages in `colour`'s order.
void SetUpApi(jpeg_compress_struct& info, const Image& image, J_COLOR_SPACE colour, int quality) {
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.length);
    info.input_components = image.samples;
    info.in_color_space = image.samples == 3 ? colour : JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.dct_method = JDCT_ISLOW;
}

// libjpeg-turbo's API as its documentation shows it: R,G,B or gray lines in,
// the same settings save_JPEG uses (baseline, 4:2:0, accurate integer DCT).
std::vector<uint8_t> ApiEncode(const Image& image, int quality) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    SetUpApi(info, image, JCS_RGB, quality);
    jpeg_start_compress(&info, TRUE);
    const size_t line = size_t(image.width) * image.samples;
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(image.pixels.data() + line * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// The reference of the goal: the API with its SIMD code writing the file
// through its stdio destination, from the blue, green, red lines save_JPEG's
// callers hand over, 16 lines a call; opening and closing the file included.
bool ApiEncodeToFile(const Image& image, const std::vector<uint8_t>& swapped, int quality, const fs::path& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    SetUpApi(info, image, JCS_EXT_BGR, quality);
    info.density_unit = 1;
    info.X_density = info.Y_density = 300;
    jpeg_start_compress(&info, TRUE);
    const size_t line = size_t(image.width) * image.samples;
    JSAMPROW rows[16];
    while (info.next_scanline < info.image_height) {
        const JDIMENSION count = std::min<JDIMENSION>(16, info.image_height - info.next_scanline);
        for (JDIMENSION i = 0; i < count; ++i)
            rows[i] = const_cast<JSAMPROW>(swapped.data() + line * (info.next_scanline + i));
        jpeg_write_scanlines(&info, rows, count);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(file) == 0;
}

// libjpeg-turbo decides once per process whether to use its SIMD code (built
// without its TurboJPEG library, the choice is not kept per thread), reading
// JSIMD_FORCENONE at its first call: the scalar path is measured by this
// program started again with that variable set (ScalarMain).
constexpr const char* kScalarArgument = "--scalar";

// The fastest of the runs by the wall clock, in seconds.
template <class Work>
double FastestSeconds(int repeat, Work work) {
    return benchtools::FastestMs(repeat, work, benchtools::WallMs) / 1e3;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return 0.0;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const int d = int(a[i]) - int(b[i]);
        sum += uint64_t(d * d);
    }
    const double mse = double(sum) / double(a.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The file decoded by djpeg, compared with the page.
double PsnrByDjpeg(const fs::path& jpeg, const Image& page, const fs::path& work) {
    const fs::path decoded = work / (page.samples == 3 ? "decoded.ppm" : "decoded.pgm");
    if (!Run("djpeg -dct int -outfile " + Quote(decoded) + " " + Quote(jpeg))) return 0.0;
    Image out;
    return ReadPnm(decoded, out) ? Psnr(page.pixels, out.pixels) : 0.0;
}

struct Result {
    std::string encoder;
    double seconds = 0;
    size_t bytes = 0;
    double psnr = 0;
};

// Pins the bench and the programs it starts to one core.
void UseOneCore() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

fs::path ExecutableFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The scalar run: <page> <quality> <repeat> <output>; prints the fastest
// run's seconds of the API's encoding and writes the last file.
int ScalarMain(char** argv) {
    Image page;
    if (!ReadPnm(argv[0], page)) return 1;
    const int quality = std::atoi(argv[1]);
    const int repeat = std::max(1, std::atoi(argv[2]));
    std::vector<uint8_t> bytes;
    const double seconds = FastestSeconds(repeat, [&] { bytes = ApiEncode(page, quality); });
    WriteFile(argv[3], bytes);
    std::printf("%.9f\n", seconds);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 6 && std::string(argv[1]) == kScalarArgument) return ScalarMain(argv + 2);
    unsetenv("JSIMD_FORCENONE");  // this process measures with the SIMD code
    const int repeat = benchtools::Repeat();
    UseOneCore();
    const fs::path data = ExecutableFolder().parent_path() / "bench-data" / "jpeg";
    const fs::path work = data / "work";
    fs::create_directories(work);
    const std::vector<CorpusPage> corpus = MakeCorpus(data);

    std::printf("save_JPEG against libjpeg-turbo 2.1.5 and cjpeg, one core, fastest of %d runs; PSNR of djpeg's "
                "decoding\n\n",
                repeat);
    std::printf("| page | quality | encoder | time | Mpixel/s | bytes | PSNR dB | time / SIMD API |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    std::vector<std::string> goals;
    for (const CorpusPage& entry : corpus) {
        Image page;
        if (!ReadPnm(entry.file, page)) {
            std::fprintf(stderr, "cannot read %s (ImageMagick and fonts-dejavu-core installed?)\n",
                         entry.file.c_str());
            return 1;
        }
        // save_JPEG's callers hand colour pages over with bytes 0 and 2 exchanged.
        std::vector<uint8_t> swapped = page.pixels;
        if (page.samples == 3) {
            for (size_t i = 0; i + 2 < swapped.size(); i += 3) std::swap(swapped[i], swapped[i + 2]);
        }
        const double mpixels = double(page.width) * page.length / 1e6;
        for (int quality : kQualities) {
            std::vector<Result> results;
            bool sameBytes = false;
            {
                Result r{"libjpeg-turbo API, scalar"};
                const fs::path file = work / "scalar.jpg";
                const std::string command = "JSIMD_FORCENONE=1 " + Quote(fs::read_symlink("/proc/self/exe")) + " " +
                                            kScalarArgument + " " + Quote(entry.file) + " " +
                                            std::to_string(quality) + " " + std::to_string(repeat) + " " +
                                            Quote(file);
                std::FILE* child = popen(command.c_str(), "r");
                if (child == nullptr || std::fscanf(child, "%lf", &r.seconds) != 1) {
                    std::fprintf(stderr, "the scalar run failed: %s\n", command.c_str());
                    if (child != nullptr) pclose(child);
                    return 1;
                }
                pclose(child);
                r.bytes = fs::file_size(file);
                r.psnr = PsnrByDjpeg(file, page, work);
                results.push_back(r);
            }
            {
                Result simd{"libjpeg-turbo API, SIMD, to the file"};
                Result core{"save_JPEG core"};
                const fs::path apiFile = work / "api.jpg";
                const fs::path coreFile = work / "core.jpg";
                int32_t code = orv::jpeg::kOk;
                bool written = true;
                std::vector<double> apiRuns, coreRuns;
                // The goal's pair runs at least ten times each, alternating, timed by this
                // thread's processor time (file writing included): the figures stay those
                // of the work while other programs share the machine's cores.
                for (int run = 0; run < std::max(repeat * 2, 10); ++run) {
                    double start = benchtools::ThreadMs();
                    written = ApiEncodeToFile(page, swapped, quality, apiFile) && written;
                    apiRuns.push_back((benchtools::ThreadMs() - start) / 1e3);
                    start = benchtools::ThreadMs();
                    code = orv::jpegcore::SaveJpeg(coreFile.c_str(), swapped.data(), page.width, page.length, 300,
                                                   page.samples == 3 ? orv::jpeg::kColourBgr : orv::jpeg::kGray,
                                                   page.width * page.samples, quality);
                    coreRuns.push_back((benchtools::ThreadMs() - start) / 1e3);
                }
                if (!written) std::fprintf(stderr, "the API could not write %s\n", apiFile.c_str());
                if (code != orv::jpeg::kOk) std::fprintf(stderr, "save_JPEG answered %d\n", code);
                simd.seconds = *std::min_element(apiRuns.begin(), apiRuns.end());
                simd.bytes = fs::file_size(apiFile);
                simd.psnr = PsnrByDjpeg(apiFile, page, work);
                core.seconds = *std::min_element(coreRuns.begin(), coreRuns.end());
                core.bytes = fs::file_size(coreFile);
                core.psnr = PsnrByDjpeg(coreFile, page, work);
                sameBytes = ReadBytes(apiFile) == ReadBytes(coreFile);
                results.push_back(simd);
                results.push_back(core);
            }
            {
                Result r{"cjpeg (program)"};
                const fs::path file = work / "cjpeg.jpg";
                const std::string command = "cjpeg -quality " + std::to_string(quality) +
                                            " -dct int -baseline -outfile " + Quote(file) + " " + Quote(entry.file);
                r.seconds = FastestSeconds(repeat, [&] { Run(command); });
                r.bytes = fs::file_size(file);
                r.psnr = PsnrByDjpeg(file, page, work);
                results.push_back(r);
            }
            const Result& simd = results[1];
            for (const Result& r : results) {
                std::printf("| %s | %d | %s | %.1f ms | %.1f | %zu | %.2f | %.2f |\n", entry.name.c_str(), quality,
                            r.encoder.c_str(), r.seconds * 1e3, mpixels / r.seconds, r.bytes, r.psnr,
                            r.seconds / simd.seconds);
            }
            const Result& core = results[2];
            const double share = core.seconds / simd.seconds;
            const bool met = share <= kGoalTimeShare && sameBytes && core.psnr == simd.psnr;
            char line[256];
            std::snprintf(line, sizeof line, "- %s, quality %d: %s (core %.2fx the SIMD API's time%s)",
                          entry.name.c_str(), quality, met ? "goal met" : "GOAL MISSED", share,
                          sameBytes ? ", the same bytes" : ", OTHER BYTES");
            goals.push_back(line);
        }
    }
    std::printf("\nGoal (the core within %.1f times the SIMD API's time, file writing included, the same bytes and "
                "PSNR):\n\n",
                kGoalTimeShare);
    bool allMet = true;
    for (const std::string& g : goals) {
        std::printf("%s\n", g.c_str());
        allMet = allMet && g.find("goal met") != std::string::npos;
    }
    return allMet ? 0 : 1;
}
