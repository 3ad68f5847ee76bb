/*
 * Turns the scan settings into an ordered list of processing steps, one builder for whole pages
 * and one for bands. Both compare what the scanner delivers (S) with what the application asked
 * for (A) and append a step where the two differ or a setting calls for it. Steps run on the
 * result of earlier ones, so the order of the tests is the order of the work. The page builder
 * also rearranges its list when a text-enhancing binariser is chosen. Both stop appending at the
 * first failure and return its code.
 */
#include "ListBuilders.h"

#include "InfoLog.h"
#include "PfsConfig.h"
#include "StockImage.h"

namespace orv {

namespace {

// The questions the builders ask, named as the lists state them.
class Window {
public:
    explicit Window(IOrvAlmanac* info) : m_info(info) {}
    int32_t v(int32_t key) const { return m_info->get_value(ALMANAC_APP, key); }
    int32_t xres(int32_t side) const { return m_info->get_xres(side); }
    int32_t spp(int32_t side) const { return m_info->get_spp(side); }
    int32_t bps(int32_t side) const { return m_info->get_bps(side); }
    int32_t bpp(int32_t side) const { return m_info->get_bpp(side); }

private:
    IOrvAlmanac* m_info;
};

constexpr int32_t S = ALMANAC_SCANNER;
constexpr int32_t A = ALMANAC_APP;

// Appends while every append succeeds; the first failure sticks.
class Appender {
public:
    explicit Appender(CStepList& list) : m_list(list) {}
    // After a failure the list is not touched again, so it holds an unbroken run of the first
    // steps and no later step without its predecessors.
    void add(StepId id, int32_t parameter = 0) {
        if (m_result == 0) m_result = m_list.append(id, parameter);
    }
    int result() const { return m_result; }

private:
    CStepList& m_list;
    int m_result = 0;
};

// Rows shared by both lists: drop-out or colour enhancement, back-page
// erasure, colour to gray.
void AddColourRows(const Window& w, Appender& add) {
    // Both steps are for pages that do not leave as 24-bit colour. Drop-out wins when both
    // settings are on.
    if (w.bpp(A) != 24) {
        if (w.v(AV_DROP_OUT) != 0)
            add.add(StepId::DropOut);
        else if (w.v(AV_ENHANCE_COLOR) != 0)
            add.add(StepId::EnhanceColor);
    }
    // Only the low 16 bits switch the step on: 0x10000 adds nothing, 0x10001 adds it.
    if (w.bpp(S) == 24 && (w.v(AV_ERASE_BACK_PAGE) & 0xFFFF) != 0) add.add(StepId::EraseBackPage);
    if (w.spp(S) == 3 && (w.spp(A) == 1 || w.spp(A) == 8)) add.add(StepId::ColorToGray);
}

void AddGamma(const Window& w, Appender& add) {
    add.add(w.v(AV_CUSTOM_GAMMA) != 0 ? StepId::CustomGamma : StepId::Gamma);
}

// One-bit pages do not get a JPEG step, even with the setting on.
bool WantsJpeg(const Window& w) { return w.bpp(A) != 1 && w.v(AV_COMPRESSION_JPEG) != 0; }

// Row 19 of the page list. The two text-enhancing binarisers take the page
// as it comes: gamma and edge go, and hole removal follows them.
int AddBinariser(const Window& w, CStepList& list) {
    // Dither is tested first, so it overrides any text-enhancing setting.
    if (w.v(AV_DITHER) != 0) return list.append(StepId::Dither);
    const int32_t text = w.v(AV_TEXT_ENHANCED);
    if (text != 1 && text != 2) return list.append(StepId::Binalize);
    // create_ip_list has already appended both kinds by now, so they have to be taken out again.
    // They stay out even if the append below fails.
    list.remove_kind(kKindGamma);
    list.remove_kind(kKindEdge);
    if (int result = list.append(text == 1 ? StepId::VelmarTextEnhance : StepId::Grellin); result != 0) return result;
    // Hole removal was appended before the rotation; moving it to the end lets it work on the
    // binariser's result.
    list.move_first_of_kind_to_end(kKindDeleteHole);
    return 0;
}

}  // namespace

bool AreaDiffers(IOrvAlmanac* info) {
    // One differing value out of the four is enough, so a window of the same size at another
    // position still needs the cut-out.
    return info->get_left(S, FALSE) != info->get_left(A, FALSE) || info->get_top(S, FALSE) != info->get_top(A, FALSE) ||
           info->get_width(S, FALSE) != info->get_width(A, FALSE) ||
           info->get_length(S, FALSE) != info->get_length(A, FALSE);
}

int create_ip_list(IOrvAlmanac* info, CStepList& list) {
    LogTrace("create_ip_list() start");
    const Window w(info);
    // Window numbers 0 and 1 both count as the first. Steps guarded by this are left out for later
    // windows.
    const bool firstWindow = w.v(AV_CURRENT_WINDOW) <= 1;
    const bool autoOrientation = w.v(AV_ORIENTATION) == kOrientationAuto;
    Appender add(list);
    if (firstWindow && w.v(AV_REMOVE_LAMP) != 0) add.add(StepId::RemoveLamp);
    if (firstWindow && w.v(AV_WINDOW_COUNT) > 1) add.add(StepId::StoreOriginalImage);
    if (AreaDiffers(info)) add.add(StepId::CutOut);
    // Has to precede the orientation and barcode steps: each takes its detection image from the
    // store and does nothing when none is there.
    if ((firstWindow && autoOrientation) || w.v(AV_BARCODE) != 0) add.add(StepId::CreateImageForIP);
    if (firstWindow && autoOrientation) add.add(StepId::AutoOrientation);
    if (firstWindow && w.v(AV_BARCODE) != 0) add.add(StepId::Barcode);
    // The moire setting only selects the converter; with equal resolutions neither is added.
    if (w.xres(A) != w.xres(S))
        add.add(w.v(AV_REDUCE_MOIRE) != 0 ? StepId::ReduceMoireResolutionConvert : StepId::ResolutionConvert);
    if (w.bpp(A) == 24) add.add(StepId::SRGB);
    AddColourRows(w, add);
    AddGamma(w, add);
    add.add(StepId::Edge);
    const bool autoSize = w.v(AV_AUTO_SIZE) != 0;
    const bool deskew = w.v(AV_DESKEW) != 0;
    // With both settings on, one combined step replaces the two separate ones.
    if (autoSize && deskew)
        add.add(StepId::AutoSizeAndDeskew);
    else if (autoSize)
        add.add(StepId::AutoSize);
    else if (deskew)
        add.add(StepId::Deskew);
    if (w.v(AV_DELETE_HOLE) != 0) add.add(StepId::DeleteHole);
    if (w.bps(A) == 8 && w.v(AV_BACKGROUND_SMOOTHING) != 0) add.add(StepId::BackgroundSmoothing);
    add.add(StepId::Rotate);
    if (w.v(AV_AUTO_RESOLUTION) != 0) add.add(StepId::AutoResolution);
    // Taken before the binariser runs, because AddBinariser works on the list directly and must
    // not start after a failed append.
    int result = add.result();
    if (result == 0 && w.bpp(A) == 1) result = AddBinariser(w, list);
    // A fresh appender for the steps behind the binariser; it is used only if everything before it
    // succeeded.
    Appender rest(list);
    if (result == 0) {
        if (w.bps(A) == 1) {
            const bool dot = w.v(AV_DOT_ERASE) != 0;
            const bool notch = w.v(AV_NOTCH_ERASE) != 0;
            // As with size and deskew, both settings together give one combined step.
            if (dot && notch)
                rest.add(StepId::DotNotch);
            else if (dot)
                rest.add(StepId::Dot);
            else if (notch)
                rest.add(StepId::Notch);
            // Level 1 means no filter. Higher levels are passed on reduced by one, so level 3
            // gives parameter 2.
            if (w.v(AV_BINARY_FILTER_LEVEL) > 1) rest.add(StepId::Kindle, w.v(AV_BINARY_FILTER_LEVEL) - 1);
        }
        if (w.v(AV_REMOVE_BORDER) != 0) rest.add(StepId::RemoveBorder);
        if (WantsJpeg(w)) rest.add(StepId::JpegCompression2);
        result = rest.result();
    }
    LogTrace("create_ip_list() end");
    return result;
}

int create_ip_list_block(IOrvAlmanac* info, CStepList& list) {
    LogTrace("create_ip_list_block() start");
    const Window w(info);
    Appender add(list);
    // The band list has no steps for orientation, barcodes, automatic size, deskew or hole
    // removal.
    if (AreaDiffers(info)) add.add(StepId::CutOut);
    if (w.xres(A) != w.xres(S))
        add.add(w.v(AV_REDUCE_MOIRE) != 0 ? StepId::ReduceMoireResolutionConvertBlock : StepId::ResolutionConvert);
    if (w.bpp(A) == 24) add.add(StepId::SRGB);
    AddColourRows(w, add);
    AddGamma(w, add);
    add.add(StepId::EdgeBlock);
    // Bands leave in the order and the turn of the page that page mode makes.
    const int32_t turn = BandTurnOf(info);
    if (turn == kOrientation180) add.add(StepId::UpDown);
    // Turns of 90 and 270 add the step even when block rotation is not reported as supported. For
    // 180 the UpDown step is there already, and this one joins it only with that support.
    if (IsRotateBlockSupported() || turn == kOrientation90 || turn == kOrientation270) add.add(StepId::RotateBlock);
    // The text-enhancing settings are not consulted for bands, so gamma and edge stay in the list.
    if (w.bpp(A) == 1) add.add(w.v(AV_DITHER) != 0 ? StepId::Dither : StepId::Binalize);
    if (WantsJpeg(w)) add.add(StepId::JpegCompressionBlock);
    // Added unconditionally and last, so it receives bands that have been through all the other
    // steps.
    add.add(StepId::StockImage);
    LogTrace("create_ip_list_block() end");
    return add.result();
}

}  // namespace orv
