// The ISIS runtime through its exports: loading by name, by registered name
// and by entry; start-up and unload; the default handler's driver chain; the
// kit runtime's value, language and translations.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"

using namespace orv;
using namespace orv::isis;
namespace rt = orv::isis::runtime;

namespace {
template <typename Fn>
Fn Ordinal(HMODULE module, int ordinal) {
    // MAKEINTRESOURCEA passes the number in place of a name pointer, which makes GetProcAddress
    // search by ordinal; a missing export gives null.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}
// Messages carry pointers in 32-bit parameters, so an address must fit into 32 bits to survive the
// trip.
int32_t Ptr(const void* p) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(p)); }

std::string ProgramFolder() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    // The trailing backslash is kept, so a file name can be appended directly.
    return s.substr(0, s.find_last_of('\\') + 1);
}

// Two entries of this program: each records what reaches it and leaves the
// rest to the runtime's default handler.
struct Seen {
    char who;
    uint16_t msg;
    int32_t p1, p2;
};
// Shared by both entries, in order of arrival; tests clear it before the step they want to look
// at.
std::vector<Seen> g_seen;
rt::PixDefaultHandlerFn g_default = nullptr;
// When not zero, Record returns this for PIX_DRV_SDRIVER only, so PIX_DRV_NDRIVER still succeeds
// and the failure falls in the second half of the start-up.
int32_t g_failStart = 0;

int32_t Record(char who, uint32_t data, uint32_t message, int32_t p1, int32_t p2) {
    // Recorded before the message is passed on: in a chain the default handler calls the next
    // entry from within this call, and A must stand before B.
    g_seen.push_back({who, static_cast<uint16_t>(message), p1, p2});
    if ((message & 0xFFFF) == PIX_DRV_SDRIVER && g_failStart) return g_failStart;
    return g_default(data, message, p1, p2);
}
int32_t ORV_STDCALL EntryA(uint32_t d, uint32_t m, int32_t p1, int32_t p2) { return Record('A', d, m, p1, p2); }
int32_t ORV_STDCALL EntryB(uint32_t d, uint32_t m, int32_t p1, int32_t p2) { return Record('B', d, m, p1, p2); }

// Loads the runtime for each test and fetches its functions by ordinal. g_default has to be set
// before an entry receives a message, because Record calls it without a check. Handles must be
// unloaded within the test, while the library is still held.
class Runtime : public ::testing::Test {
protected:
    void SetUp() override {
        m_lib = LoadLibraryA(rt::kDefaultLibrary);
        ASSERT_NE(m_lib, nullptr);
        m_load = Ordinal<rt::PixDrvLoadFn>(m_lib, rt::kOrdLoad);
        m_init = Ordinal<rt::PixDrvInitializeFn>(m_lib, rt::kOrdInitialize);
        m_unload = Ordinal<rt::PixDrvUnloadFn>(m_lib, rt::kOrdUnload);
        g_default = Ordinal<rt::PixDefaultHandlerFn>(m_lib, rt::kOrdDefaultHandler);
        ASSERT_TRUE(m_load && m_init && m_unload && g_default);
        g_seen.clear();
        g_failStart = 0;
    }
    void TearDown() override { FreeLibrary(m_lib); }
    // The entry lies in this program, so the runtime loads no module for it, and unloading frees
    // only the driver record.
    PixDrvHandle LoadEntry(PixEntryFn entry) {
        PixDrvHandle h{};
        EXPECT_EQ(m_load(nullptr, reinterpret_cast<const void*>(entry), &h, kLoadByEntry), 0);
        return h;
    }

    HMODULE m_lib = nullptr;
    rt::PixDrvLoadFn m_load = nullptr;
    rt::PixDrvInitializeFn m_init = nullptr;
    rt::PixDrvUnloadFn m_unload = nullptr;
};
}  // namespace

TEST_F(Runtime, FindsDriverModulesByNamePathAndRegistration) {
    const std::string path = ProgramFolder() + "minidrv.pxn";
    HKEY key;
    // Writing under HKEY_LOCAL_MACHINE needs the rights for it; without them the test stops here.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\ISIS\\Drivers", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    // The value's name is the bare driver name and its data the full path, with the terminator
    // counted in the size.
    RegSetValueExA(key, "registereddrv", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    // The names take the different routes of the search: bare, full path, path without extension,
    // and a name that only the registry leads to the file. The last two find no file, one by bare
    // name and one by path.
    struct Case {
        std::string name;
        int32_t result;
    } cases[] = {{"minidrv", kOk},
                 {path, kOk},
                 {ProgramFolder() + "minidrv", kOk},
                 {"registereddrv", kOk},
                 {"nosuchdrv", kEmptyEntry},
                 {ProgramFolder() + "nosuchdrv.pxn", kEmptyEntry}};
    for (const auto& c : cases) {
        PixDrvHandle h{};
        EXPECT_EQ(m_load(nullptr, c.name.c_str(), &h, kLoadByName), c.result) << c.name;
        if (c.result != kOk) {
            EXPECT_EQ(h.entry, nullptr);
            continue;
        }
        // Also shows that "registereddrv" led to minidrv.pxn, since the handle must be the one
        // loaded from that path.
        EXPECT_EQ(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(h.module)), GetModuleHandleA(path.c_str()));
        auto* data = reinterpret_cast<PixDrvData*>(static_cast<uintptr_t>(h.data));
        // The record keeps the name that was asked for, not that of the file found; folder and
        // extension are cut off.
        EXPECT_STREQ(data->name, c.name == "registereddrv" ? "registereddrv" : "minidrv");
        ASSERT_EQ(m_init(&h, nullptr, 0), 0);
        EXPECT_EQ(m_unload(&h), 0);
        EXPECT_EQ(h.entry, nullptr);
    }
    RegDeleteValueA(key, "registereddrv");
    RegCloseKey(key);
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "every load was undone";
}

// Initialising sends two messages and unloading a third. Unloading also zeroes the handle, so a
// second unload finds no driver record and is refused.
TEST_F(Runtime, StartsWithNewThenStartDriverAndEndsAtUnload) {
    PixDrvHandle a = LoadEntry(EntryA);
    ASSERT_EQ(m_init(&a, nullptr, 0), 0);
    ASSERT_EQ(m_unload(&a), 0);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[0].msg, PIX_DRV_NDRIVER);
    EXPECT_EQ(g_seen[1].msg, PIX_DRV_SDRIVER);
    EXPECT_EQ(g_seen[2].msg, PIX_DRV_EDRIVER);
    EXPECT_EQ(m_unload(&a), kBadArgument) << "an unloaded handle is refused";

    // A failing start ends the driver again and is reported.
    g_seen.clear();
    // PIX_DRV_NDRIVER passes, PIX_DRV_SDRIVER returns kNoDevice, and the runtime then sends
    // PIX_DRV_EDRIVER itself: three messages. It also clears its initialised mark, which is why
    // the later unload sends nothing.
    g_failStart = kNoDevice;
    PixDrvHandle b = LoadEntry(EntryA);
    EXPECT_EQ(m_init(&b, nullptr, 0), kNoDevice);
    ASSERT_EQ(g_seen.size(), 3u);
    EXPECT_EQ(g_seen[2].msg, PIX_DRV_EDRIVER);
    g_seen.clear();
    EXPECT_EQ(m_unload(&b), 0);
    EXPECT_TRUE(g_seen.empty()) << "no second end for a driver that did not start";
}

TEST_F(Runtime, DefaultHandlerLinksTheNextDriver) {
    PixDrvHandle a = LoadEntry(EntryA), b = LoadEntry(EntryB);
    ASSERT_EQ(m_init(&a, nullptr, 0), 0);
    ASSERT_EQ(m_init(&b, nullptr, 0), 0);
    // Alone, A answers an unknown tag with -4502 and fills its own handles.
    int32_t v = 0;
    EXPECT_EQ(a.entry(a.data, PIX_TAG_GET_LONG, 282, Ptr(&v)), kNoSuchTag);
    PixDrvHandle page{};
    EXPECT_EQ(a.entry(a.data, PIX_DRV_NPAGE, 0, Ptr(&page)), 0);
    EXPECT_EQ(page.entry, a.entry);
    EXPECT_EQ(page.data, a.data);

    // The handle is copied into A's record, so A keeps pointing at B's data until it is unlinked.
    ASSERT_EQ(a.entry(a.data, PIX_DRV_SETNEXT, Ptr(&b), 0), 0);
    g_seen.clear();
    // One call gives two records: [0] is A receiving the message, [1] is B getting it from the
    // default handler with both parameters unchanged.
    a.entry(a.data, PIX_TAG_SET_LONG, MakeTagArg(256, 2), 640);
    ASSERT_EQ(g_seen.size(), 2u);
    EXPECT_EQ(g_seen[1].who, 'B');
    EXPECT_EQ(g_seen[1].msg, PIX_TAG_SET_LONG);
    EXPECT_EQ(g_seen[1].p1, MakeTagArg(256, 2));
    EXPECT_EQ(g_seen[1].p2, 640);
    PixDrvHandle next{};
    EXPECT_EQ(a.entry(a.data, PIX_DRV_GETNEXT, Ptr(&next), 0), 0);
    EXPECT_EQ(next.entry, b.entry);

    // A null handle clears the link. This has to come before B is unloaded, or A would forward to
    // a freed record.
    ASSERT_EQ(a.entry(a.data, PIX_DRV_SETNEXT, 0, 0), 0);
    g_seen.clear();
    EXPECT_EQ(a.entry(a.data, PIX_TAG_GET_LONG, 282, Ptr(&v)), kNoSuchTag);
    EXPECT_EQ(g_seen.size(), 1u) << "unlinked: nothing reaches B";
    m_unload(&b);
    m_unload(&a);
}

// At a chain's end a tag value passed on is accepted (a host driver's
// PIX_DRV_FORWARD must not fail on it); tag reads still have no answer.
TEST_F(Runtime, ChainEndAcceptsTagValuesAndRefusesTagReads) {
    PixDrvHandle a = LoadEntry(EntryA);
    ASSERT_EQ(m_init(&a, nullptr, 0), 0);
    int32_t pair[2] = {300, 1};
    char text[] = "x";
    int32_t v = 0;
    // The default handler does not read through p2 for these messages, so a plain 5 serves as well
    // as a pointer. It accepts the three set messages before its range check turns the reads into
    // kNoSuchTag.
    struct Case {
        uint16_t msg;
        int32_t p2;
        int32_t result;
    } cases[] = {{PIX_TAG_SET_ASCII, Ptr(text), kOk},       {PIX_TAG_SET_LONG, 5, kOk},
                 {PIX_TAG_SET_RATIONAL, Ptr(pair), kOk},    {PIX_TAG_GET_LONG, Ptr(&v), kNoSuchTag},
                 {PIX_TAG_GET_RATIONAL, Ptr(pair), kNoSuchTag}, {PIX_TAG_GET_ASCII, Ptr(text), kNoSuchTag},
                 {PIX_CHOICE_GET_LONG, Ptr(&v), kNoSuchTag}};
    for (const auto& c : cases) EXPECT_EQ(a.entry(a.data, c.msg, 256, c.p2), c.result) << std::hex << c.msg;
    m_unload(&a);
}

// The stand-in's own export "Qd1AllowAllCalls": PixDrvLoadAllowAll calls so far.
using AllowAllCallsFn = int32_t(ORV_STDCALL*)();

TEST(KitRuntime, CountsLoadAllowAllCalls) {
    HMODULE qd1 = LoadLibraryA(rt::kKitRuntimeLibrary);
    ASSERT_NE(qd1, nullptr);
    auto allow = reinterpret_cast<rt::PixDrvLoadAllowAllFn>(
        reinterpret_cast<void*>(GetProcAddress(qd1, "PixDrvLoadAllowAll")));
    auto calls = reinterpret_cast<AllowAllCallsFn>(reinterpret_cast<void*>(GetProcAddress(qd1, "Qd1AllowAllCalls")));
    ASSERT_TRUE(allow && calls);
    // The count belongs to the process and other callers may have raised it, so only the
    // difference is tested.
    const int32_t before = calls();
    allow();
    allow();
    EXPECT_EQ(calls(), before + 2);
    FreeLibrary(qd1);
}

TEST(KitRuntime, RuntimeValueLanguageAndTranslations) {
    HMODULE dflt = LoadLibraryA(rt::kDefaultLibrary);
    HMODULE qd1 = LoadLibraryA(rt::kKitRuntimeLibrary);
    ASSERT_TRUE(dflt && qd1);
    auto allow = reinterpret_cast<rt::PixDrvLoadAllowAllFn>(
        reinterpret_cast<void*>(GetProcAddress(qd1, "PixDrvLoadAllowAll")));
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow(), 0);

    auto value = Ordinal<rt::RuntimeValueFn>(qd1, rt::kOrdRuntimeValue);
    auto load = Ordinal<rt::PixDrvLoadFn>(dflt, rt::kOrdLoad);
    auto unload = Ordinal<rt::PixDrvUnloadFn>(dflt, rt::kOrdUnload);
    PixDrvHandle h{};
    // No initialisation is needed: the value is written into the record at load. The record is
    // made by one library and read by the other, so both must agree on its layout and size.
    ASSERT_EQ(load(nullptr, reinterpret_cast<const void*>(&EntryA), &h, kLoadByEntry), 0);
    int32_t v = 0;
    EXPECT_EQ(value(h.data, &v), 0);
    EXPECT_NE(v, 0);
    EXPECT_NE(v, rt::kRuntimeValueInvalidA);
    EXPECT_NE(v, rt::kRuntimeValueInvalidB);
    EXPECT_EQ(value(0, &v), kBadArgument);
    unload(&h);

    auto getLanguage = Ordinal<rt::GetLanguageFn>(qd1, rt::kOrdGetLanguage);
    auto setLanguage = Ordinal<rt::SetLanguageFn>(qd1, rt::kOrdSetLanguage);
    auto length = Ordinal<rt::LocalizeLengthFn>(qd1, rt::kOrdLocalizeLength);
    auto localize = Ordinal<rt::LocalizeTextFn>(qd1, rt::kOrdLocalizeText);
    // The language is one global in the library, so this holds only if earlier users have put it
    // back, as this test does at its end.
    EXPECT_EQ(getLanguage(), rt::kLanguageEnglish);

    char path[MAX_PATH];
    GetModuleFileNameA(qd1, path, MAX_PATH);
    std::string table(path);
    table = table.substr(0, table.find_last_of('\\') + 1) + "qd1lang.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("1031", "Copyright", "Urheberrecht", table.c_str()));
    EXPECT_EQ(length("Copyright"), 0) << "English has no translation";
    ASSERT_EQ(setLanguage(1031), 0);
    EXPECT_EQ(getLanguage(), 1031);
    // The length leaves out the terminator: "Urheberrecht" has 12 letters.
    ASSERT_EQ(length("Copyright"), 12);
    wchar_t out[32];
    ASSERT_EQ(localize("Copyright", out, 32), 0);
    EXPECT_STREQ(out, L"Urheberrecht");
    // Five characters of room hold four letters and the terminator.
    ASSERT_EQ(localize("Copyright", out, 5), 0);
    EXPECT_STREQ(out, L"Urhe") << "cut to the buffer";
    EXPECT_EQ(localize("Scanner", out, 32), kEmptyEntry);
    // A dialog text with its section suffix: the entry when the table has
    // one, else the text before "~"; a text that is only a suffix has none.
    ASSERT_TRUE(WritePrivateProfileStringA("1031", "&Mode :~XB360", "&Modus :", table.c_str()));
    // The whole text, suffix included, is looked up first, so the first case gets its table entry.
    // The others have none and are cut at the first "~": "a~b~c" gives "a", not "a~b".
    struct Suffixed {
        const char* text;
        const wchar_t* shown;
    } suffixed[] = {{"&Mode :~XB360", L"&Modus :"}, {"M&ore...~PLT360", L"M&ore..."}, {"a~b~c", L"a"}};
    for (const Suffixed& c : suffixed) {
        ASSERT_EQ(localize(c.text, out, 32), 0) << c.text;
        EXPECT_STREQ(out, c.shown) << c.text;
        EXPECT_EQ(length(c.text), static_cast<int32_t>(wcslen(c.shown))) << c.text;
    }
    // With "~" in front, no characters remain before it, which counts as no translation: an error
    // from one call and length 0 from the other.
    EXPECT_EQ(localize("~PFS", out, 32), kEmptyEntry);
    EXPECT_EQ(length("~PFS"), 0);
    // Later tests in this process would otherwise still see 1031.
    setLanguage(rt::kLanguageEnglish);
    // Only what this test wrote: the staged table keeps its English texts.
    WritePrivateProfileStringA("1031", nullptr, nullptr, table.c_str());
    FreeLibrary(qd1);
    FreeLibrary(dflt);
}

// GetModuleHandleA finds only modules already in the process, so an equal handle shows the library
// can be detected by its bare name. That lookup takes no reference, and one FreeLibrary balances
// the load.
TEST(PresenceLibraries, LoadAndExportNothing) {
    for (const char* name : {rt::kLocaleLibrary, rt::kTwainBridgeLibrary}) {
        HMODULE m = LoadLibraryA(name);
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(GetModuleHandleA(name), m);
        FreeLibrary(m);
    }
}
