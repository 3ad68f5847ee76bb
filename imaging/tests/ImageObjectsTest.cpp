// Making, sharing and releasing image objects; the list and value objects.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "EnumImage.h"
#include "ImageFactory.h"
#include "ImageKinds.h"
#include "JpegImg.h"
#include "LongData.h"
#include "OrvImage2.h"

using namespace orv;

namespace {

// A source image that tells when it is gone.
class FakeImage final : public IOrvImage {
public:
    explicit FakeImage(bool* gone, int32_t sync = 6) : m_gone(gone), m_sync(sync) { *m_gone = false; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        if (--m_refs) return m_refs;
        *m_gone = true;
        delete this;
        return 0;
    }
    uint8_t* STDMETHODCALLTYPE get_data() override { return m_pixels; }
    int32_t STDMETHODCALLTYPE get_width() override { return 2; }
    int32_t STDMETHODCALLTYPE get_length() override { return 2; }
    int32_t STDMETHODCALLTYPE get_sync() override { return m_sync; }
    int32_t STDMETHODCALLTYPE get_xres() override { return 300; }
    int32_t STDMETHODCALLTYPE get_yres() override { return 200; }
    int32_t STDMETHODCALLTYPE get_spp() override { return 3; }
    int32_t STDMETHODCALLTYPE get_bps() override { return 8; }
    int32_t STDMETHODCALLTYPE get_bpp() override { return 24; }
    int32_t STDMETHODCALLTYPE is_plane_sequential() override { return 0; }
    int32_t STDMETHODCALLTYPE get_reserved() override { return 0; }
    ULONG refs() const { return m_refs; }

private:
    ULONG m_refs = 1;
    bool* m_gone;
    int32_t m_sync;
    uint8_t m_pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
};

ImageInfo Info(int32_t bpp, int32_t width, int32_t length, int32_t sync = 0, int32_t layout = 0) {
    return {nullptr, width, length, sync, 300, 300, bpp, layout};
}

TEST(CreateImage, DefaultBytesPerLinePerKind) {
    struct Case {
        int32_t bpp, width, sync;
    } cases[] = {{1, 1, 1}, {1, 9, 2}, {1, 0, 0}, {1, 8, 1}, {8, 5, 5}, {24, 5, 15}, {24, 0, 0}};
    for (const Case& c : cases) {
        CImg* image = create_image(Info(c.bpp, c.width, 3));
        ASSERT_NE(nullptr, image) << c.bpp << "/" << c.width;
        EXPECT_EQ(c.sync, image->get_sync()) << c.bpp << "/" << c.width;
        EXPECT_EQ(c.bpp, image->get_bpp());
        EXPECT_EQ(c.bpp == 24 ? 3 : 1, image->get_spp());
        EXPECT_EQ(c.bpp == 1 ? 1 : 8, image->get_bps());
        EXPECT_TRUE(image->owns_buffer());
        EXPECT_EQ(0, image->is_plane_sequential());
        EXPECT_EQ(0, image->get_reserved());
        image->Release();
    }
}

TEST(CreateImage, KindFollowsDepthAndLayout) {
    for (int32_t bpp : {0, 2, 4, 16, 32}) EXPECT_EQ(nullptr, create_image(Info(bpp, 4, 4))) << bpp;

    CImg* planar = create_image(Info(24, 4, 2, 0, kColorLayoutPlanar));
    CImg* interleaved = create_image(Info(24, 4, 2, 0, 2));
    ASSERT_TRUE(planar && interleaved);
    EXPECT_NE(nullptr, dynamic_cast<CColorImg2*>(planar));
    EXPECT_EQ(nullptr, dynamic_cast<CColorImg2*>(interleaved));
    EXPECT_NE(nullptr, dynamic_cast<CColorImg*>(interleaved));
    planar->Release();
    interleaved->Release();
}

TEST(CreateImage, CopiesGivenPixelsWithGivenSync) {
    std::vector<uint8_t> pixels(8 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i);
    ImageInfo info = Info(8, 5, 3, 8);
    info.data = pixels.data();
    CImg* image = create_image(info);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(8, image->get_sync());
    EXPECT_NE(pixels.data(), image->get_data());
    EXPECT_EQ(0, memcmp(pixels.data(), image->get_data(), pixels.size()));
    image->Release();
}

TEST(CreateImage, SizesThatDoNotFitAreRefused) {
    EXPECT_EQ(nullptr, create_image(Info(24, 0x7FFFFFFF, 1)));         // 3 x width overflows
    EXPECT_EQ(nullptr, create_image(Info(8, 100000, 100000)));        // 10^10 bytes
    EXPECT_EQ(nullptr, create_image(Info(8, 65536, 65536, 65536)));   // exactly 2^32
    EXPECT_EQ(nullptr, create_image(Info(8, 4, -1)));
    EXPECT_EQ(nullptr, create_image(Info(8, -4, 4)));
}

TEST(CreateImage, SmallBlocksFromHeapLargerFromVirtualMemory) {
    CImg* heap = create_image(Info(8, 1024, 100));    // 102400 bytes
    CImg* virt = create_image(Info(8, 102401, 1));    // 102401 bytes
    ASSERT_TRUE(heap && virt);
    EXPECT_EQ(ImageBuffer::Kind::Heap, heap->buffer().kind());
    EXPECT_EQ(102400u, heap->buffer().size());
    EXPECT_TRUE(HeapValidate(GetProcessHeap(), 0, heap->get_data()));

    EXPECT_EQ(ImageBuffer::Kind::Virtual, virt->buffer().kind());
    MEMORY_BASIC_INFORMATION info = {};
    ASSERT_NE(0u, VirtualQuery(virt->get_data(), &info, sizeof(info)));
    EXPECT_EQ(virt->get_data(), info.AllocationBase);
    EXPECT_EQ(static_cast<DWORD>(MEM_COMMIT), info.State);
    EXPECT_EQ(static_cast<DWORD>(PAGE_READWRITE), info.Protect);
    memset(virt->get_data(), 0xAB, 102401);  // the whole block is writable
    heap->Release();
    virt->Release();
}

TEST(CreateImageOnBuffer, WrapsWithoutCopyingAndNeedsSync) {
    uint8_t pixels[6] = {};
    ImageInfo info = Info(8, 3, 2, 3);
    info.data = pixels;
    CImg* image = create_image_on_buffer(info);
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(pixels, image->get_data());
    EXPECT_FALSE(image->owns_buffer());
    image->set_pixel(1, 1, 77);
    EXPECT_EQ(77, pixels[4]);
    image->Release();

    info.sync = 0;
    EXPECT_EQ(nullptr, create_image_on_buffer(info)) << "create_image would compute a default, this one does not";
    info.sync = 3;
    info.bpp = 16;
    EXPECT_EQ(nullptr, create_image_on_buffer(info));
    info.bpp = 8;
    info.data = nullptr;
    EXPECT_EQ(nullptr, create_image_on_buffer(info));
}

// A row shorter than one line of the kind would let the pixel operations and
// the conversions run past the block: every factory refuses it.
TEST(CreateImage, RowsShorterThanOneLineAreRefused) {
    struct Case {
        int32_t bpp, width, shortSync, leastSync;
    } cases[] = {
        {1, 9, 1, 2},     // 9 pixels need 2 bytes
        {1, 16, 1, 2},
        {8, 5, 4, 5},
        {24, 4, 11, 12},  // three bytes a pixel
        {24, 1, 2, 3},
    };
    std::vector<uint8_t> pixels(64, 0);
    for (const Case& c : cases) {
        EXPECT_EQ(nullptr, create_image(Info(c.bpp, c.width, 2, c.shortSync))) << c.bpp << "/" << c.width;
        ImageInfo wrap = Info(c.bpp, c.width, 2, c.shortSync);
        wrap.data = pixels.data();
        EXPECT_EQ(nullptr, create_image_on_buffer(wrap)) << c.bpp << "/" << c.width;
        for (int32_t sync : {c.leastSync, c.leastSync + 3}) {
            CImg* made = create_image(Info(c.bpp, c.width, 2, sync));
            ASSERT_NE(nullptr, made) << c.bpp << "/" << c.width << " sync " << sync;
            made->set_pixel(c.width - 1, 1, 1);  // the last pixel of the last line
            made->Release();
            wrap.sync = sync;
            CImg* wrapped = create_image_on_buffer(wrap);
            ASSERT_NE(nullptr, wrapped);
            wrapped->Release();
        }
    }
    // A block whose size does not fit in 32 bits is refused when wrapped, too.
    ImageInfo huge = Info(8, 65536, 65536, 65536);
    huge.data = pixels.data();
    EXPECT_EQ(nullptr, create_image_on_buffer(huge));
    // A view of a colour image of two pixels whose rows hold only one.
    bool gone = false;
    FakeImage* narrow = new FakeImage(&gone, 3);
    EXPECT_EQ(nullptr, create_image_view(narrow));
    EXPECT_EQ(nullptr, create_image_alias(narrow));
    narrow->Release();
    EXPECT_TRUE(gone);
}

TEST(ImageView, OutlivesItsSourceAndAliasAddsNoReference) {
    bool gone = false;
    FakeImage* source = new FakeImage(&gone);
    CImg* view = create_image_view(source);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(2u, source->refs());
    EXPECT_EQ(source->get_data(), view->get_data());
    EXPECT_EQ(6, view->get_sync());
    EXPECT_EQ(300, view->get_xres());
    EXPECT_EQ(200, view->get_yres());
    EXPECT_EQ(0, view->color_layout());

    CImg* alias = create_image_alias(source);
    ASSERT_NE(nullptr, alias);
    EXPECT_EQ(2u, source->refs());
    alias->Release();
    EXPECT_EQ(2u, source->refs());

    source->Release();  // the maker's reference
    EXPECT_FALSE(gone);
    EXPECT_EQ(0x030201u, view->get_pixel(0, 0));
    view->Release();
    EXPECT_TRUE(gone);
}

TEST(ImageView, OfPlanarImageIsInterleavedAndReleasingViewFirstKeepsSource) {
    CImg* planar = create_image(Info(24, 4, 2, 0, kColorLayoutPlanar));
    ASSERT_NE(nullptr, planar);
    CImg* view = create_image_view(planar);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(nullptr, dynamic_cast<CColorImg2*>(view));
    EXPECT_EQ(planar, view->source());
    view->Release();
    EXPECT_EQ(2u, planar->AddRef());  // still alive with its own reference
    planar->Release();
    planar->Release();
}

TEST(QueryInterface, EachObjectAnswersItsOwnInterfaces) {
    CImg* image = create_image(Info(8, 2, 2));
    CJpegImg* jpeg = new CJpegImg(10, 10, 30, 200, 200);
    CEnumImage* list = new CEnumImage;
    CLongData* value = new CLongData;
    IOrvImage* wrapped = new COrvImage2(image, 2, 8);

    struct Case {
        IUnknown* object;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {image, &IID_IUnknown, S_OK},        {image, &IID_IOrvImage, S_OK},
        {image, &IID_IOrvImage2, E_NOINTERFACE}, {image, &IID_IOrvLongData, E_NOINTERFACE},
        {wrapped, &IID_IOrvImage, S_OK},     {wrapped, &IID_IOrvImage2, E_NOINTERFACE},
        {jpeg, &IID_IUnknown, S_OK},         {jpeg, &IID_IOrvImage, S_OK},
        {jpeg, &IID_IOrvImage2, S_OK},       {list, &IID_IUnknown, S_OK},
        {list, &IID_IOrvImage, E_NOINTERFACE}, {value, &IID_IUnknown, S_OK},
        {value, &IID_IOrvLongData, S_OK},    {value, &IID_IOrvImage, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        const ULONG held = c.object->AddRef() - 1;
        c.object->Release();
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.expected, c.object->QueryInterface(*c.iid, &out));
        if (c.expected == S_OK) {
            EXPECT_EQ(static_cast<void*>(c.object), out) << "the object itself";
            EXPECT_EQ(held, c.object->Release()) << "one reference added";
        } else {
            EXPECT_EQ(nullptr, out);
        }
        EXPECT_EQ(E_POINTER, c.object->QueryInterface(IID_IUnknown, nullptr));
    }
    wrapped->Release();
    image->Release();
    jpeg->Release();
    list->Release();
    value->Release();
}

TEST(ImageSlots, GettersLieInTheirSlots) {
    CImg* image = create_image({nullptr, 7, 5, 12, 300, 150, 8, 0});
    ASSERT_NE(nullptr, image);
    using Getter = int32_t(ORV_STDCALL*)(void*);
    void** slots = *reinterpret_cast<void***>(static_cast<IOrvImage*>(image));
    struct Case {
        int slot;
        int32_t expected;
    } cases[] = {{4, 7}, {5, 5}, {6, 12}, {7, 300}, {8, 150}, {9, 1}, {10, 8}, {11, 8}, {12, 0}, {13, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, reinterpret_cast<Getter>(slots[c.slot])(image)) << "slot " << c.slot;
    using DataGetter = uint8_t*(ORV_STDCALL*)(void*);
    EXPECT_EQ(image->get_data(), reinterpret_cast<DataGetter>(slots[3])(image));
    image->Release();
}

TEST(EnumImage, CountsAndHandsOutReferences) {
    CEnumImage* list = new CEnumImage;
    CImg* first = create_image(Info(8, 2, 2));
    ASSERT_NE(nullptr, first);
    first->AddRef();  // the test keeps one; the list takes over the other
    EXPECT_EQ(S_OK, list->add(first));
    EXPECT_EQ(1, list->get_count());

    IOrvImage* out = nullptr;
    EXPECT_EQ(S_OK, list->get_image(0, &out));
    EXPECT_EQ(static_cast<IOrvImage*>(first), out);
    EXPECT_EQ(2u, out->Release());

    EXPECT_EQ(static_cast<HRESULT>(0x80070057), list->get_image(0, nullptr));
    for (int32_t index : {-1, 1, 100}) {
        out = nullptr;
        EXPECT_EQ(static_cast<HRESULT>(0x8002000A), list->get_image(index, &out)) << index;
    }
    list->Release();  // releases its entry
    EXPECT_EQ(2u, first->AddRef());
    first->Release();
    first->Release();
}

TEST(ValueObjects, LongDataJpegAndGrayPresentation) {
    CLongData* value = new CLongData;
    EXPECT_EQ(0, value->get_long());
    value->set_long(-270);
    EXPECT_EQ(-270, value->get_long());
    value->Release();

    CJpegImg* jpeg = new CJpegImg(100, 50, 300, 200, 150);
    uint8_t* stream = static_cast<uint8_t*>(malloc(64));
    jpeg->set_stream(stream, 64);
    EXPECT_EQ(stream, jpeg->get_data());
    EXPECT_EQ(64, jpeg->get_data_size());
    EXPECT_EQ(1, jpeg->is_compressed());
    EXPECT_EQ(24, jpeg->get_bpp());
    EXPECT_EQ(3, jpeg->get_spp());
    EXPECT_EQ(8, jpeg->get_bps());
    jpeg->Release();  // frees the stream

    CImg* color = create_image({nullptr, 10, 4, 0, 300, 200, 24, 0});
    ASSERT_NE(nullptr, color);
    COrvImage2* gray = new COrvImage2(color, 10, 8);
    EXPECT_EQ(2u, color->AddRef() - 1);
    color->Release();
    EXPECT_EQ(color->get_data(), gray->get_data());
    EXPECT_EQ(10, gray->get_sync());
    EXPECT_EQ(8, gray->get_bpp());
    EXPECT_EQ(1, gray->get_spp());
    EXPECT_EQ(8, gray->get_bps());
    EXPECT_EQ(10, gray->get_width());
    EXPECT_EQ(200, gray->get_yres());
    color->Release();
    gray->Release();  // drops the last reference to the colour image
}

}  // namespace
