/*
 * Evens the background of a page in place, working from four points on the edges of the detected
 * paper. Init loads the library, reads the slice level and fills the parameter block that execute
 * reuses for each page. For a page, execute finds the paper area, lets find_points write the
 * points into that block, and passes both to ColorSaturation. The output is the input image
 * itself, and a failed detection or smoothing still returns 0.
 */
#include "BackgroundSmoothing.h"

#include <algorithm>


#include "ImageDescriptor.h"
#include "ImageFactory.h"
#include "InfoLog.h"
#include "StepLibrary.h"
#include "PfsConfig.h"

namespace orv {

namespace {

constexpr int32_t kValue4 = 4;
constexpr int32_t kValue12 = -1;
constexpr int32_t kValue16 = 18;

}  // namespace

int CBackgroundSmoothing::Init(IOrvAlmanac*) {
    if (int32_t result = LoadStepLibrary(m_ip, isis::kEmptyEntry, kLogTrace, kIpLoadError, "CBackgroundSmoothing"); result != 0)
        return result;
    m_slice = ReadAutoSizeSlice();
    m_params = SmoothingParams{};
    m_params.size = ip::kSmoothingSize;
    m_params.value4 = kValue4;
    m_params.value12 = kValue12;
    m_params.value16 = kValue16;
    return 0;
}

// Each search takes the first background pixel on its line of the area's
// edge; one that finds none leaves its coordinate as it was.
void CBackgroundSmoothing::find_points(IOrvImage* page, const PaperArea& area, CImg& view) {
    const int32_t lastColumn = page->get_width() - 1;
    const int32_t lastLine = page->get_length() - 1;
    // Background means not dark at the slice level.
    auto background = [&](int32_t px, int32_t py) { return view.is_dark(px, py, m_slice) == 0; };
    const int32_t x = area.x, y = area.y, w = area.width, h = area.length;

    // The four scans run in different directions: the top edge from the right, the bottom from the
    // left, the left edge downwards and the right edge upwards. Each point therefore lies as near
    // as possible to a different corner.
    const int32_t topRow = std::min(y, lastLine);
    m_params.top_y = topRow;
    for (int32_t px = std::min(x + w, lastColumn); px >= x; --px)
        if (background(px, topRow)) {
            m_params.top_x = px;
            break;
        }
    // y + h is one past the area, so it can leave the page: y 10 and h 3490 on 3500 lines give
    // 3500, held to 3499.
    const int32_t bottomRow = std::min(y + h, lastLine);
    m_params.bottom_y = bottomRow;
    for (int32_t px = x; px <= x + w - 1 && px <= lastColumn; ++px)
        if (background(px, bottomRow)) {
            m_params.bottom_x = px;
            break;
        }
    const int32_t leftColumn = std::min(x, lastColumn);
    m_params.left_x = leftColumn;
    for (int32_t py = y; py <= y + h - 1 && py <= lastLine; ++py)
        if (background(leftColumn, py)) {
            m_params.left_y = py;
            break;
        }
    const int32_t rightColumn = std::min(x + w, lastColumn);
    m_params.right_x = rightColumn;
    for (int32_t py = std::min(y + h, lastLine); py >= y; --py)
        if (background(rightColumn, py)) {
            m_params.right_y = py;
            break;
        }
}

int CBackgroundSmoothing::execute(IOrvImage*& in, IOrvImage** out, IOrvInformationStore*) {
    *out = in;
    if (!in) return 0;
    // The library's area is cut to the page as for deskew and auto size, so
    // that no point lies off the page.
    PaperArea found;
    if (!DetectPaper(m_ip.get(), in, m_slice, &found)) return 0;
    IPImageDesc page = DescribeImage(in);
    CImg* view = create_image_view(in);
    if (!view) return isis::kOutOfMemory;
    find_points(in, found, *view);
    // The view serves only the point search, so it is released before the library changes the
    // page.
    view->Release();
    m_params.value16 = kValue16;
    const int32_t r = m_ip->ColorSaturation ? m_ip->ColorSaturation(&page, &m_params) : -1;
    if (r != 0) LogTrace("m_ip->CBackgroundSmoothingE() error");
    return 0;
}

}  // namespace orv
