// The library's exports and the per-page information store.
#include <gtest/gtest.h>

#include "AlmanacLibrary.h"
#include "InformationStore.h"

using namespace orv;
using namespace almanactest;

namespace {

// An entry that counts its references and tells when the last one went.
class Entry final : public IUnknown {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    // The count stops at zero instead of wrapping, so an extra release shows up in overReleased.
    // Nothing is deleted: the entries live on the test's stack and stay readable after the count
    // reaches zero.
    ULONG STDMETHODCALLTYPE Release() override {
        if (refs == 0) ++overReleased;
        if (refs > 0 && --refs == 0) ++freed;
        return refs;
    }
    // Starts with the test's own reference, so a count of 1 normally means the store holds none.
    ULONG refs = 1;
    int freed = 0;
    int overReleased = 0;
};

// Gives each test a fresh store. A test that releases the store itself must null m_store, or
// TearDown releases it a second time.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, AlmanacLibrary::Instance().create_store);
        ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_store(&m_store));
        ASSERT_NE(nullptr, m_store);
    }
    void TearDown() override {
        if (m_store) m_store->Release();
    }
    IOrvInformationStore* m_store = nullptr;
};

TEST(AlmanacExports, FactoriesByOrdinalFromTheInstalledImage) {
    HMODULE installed = LoadLibraryA(kInstalledAlmanac);
    ASSERT_NE(nullptr, installed) << GetLastError();
    struct Case {
        int ordinal;
        const char* name;
    } cases[] = {{1, "CreateAlmanac"}, {2, "CreateInformationStore"}};
    for (const Case& c : cases) {
        FARPROC byOrdinal = GetProcAddress(installed, MAKEINTRESOURCEA(c.ordinal));
        EXPECT_NE(nullptr, byOrdinal) << c.name;
        // Ordinal and name must lead to the same address, so callers using either reach the same
        // factory.
        EXPECT_EQ(byOrdinal, GetProcAddress(installed, c.name)) << c.name;
    }
    auto createStore = reinterpret_cast<CreateInformationStoreFn>(reinterpret_cast<void*>(GetProcAddress(installed, MAKEINTRESOURCEA(2))));
    auto createAlmanac = reinterpret_cast<CreateAlmanacFn>(reinterpret_cast<void*>(GetProcAddress(installed, MAKEINTRESOURCEA(1))));
    ASSERT_TRUE(createStore && createAlmanac);
    EXPECT_EQ(E_INVALIDARG, createStore(nullptr));
    EXPECT_EQ(E_INVALIDARG, createAlmanac(nullptr));
    IOrvAlmanac* almanac = reinterpret_cast<IOrvAlmanac*>(1);
    ASSERT_EQ(S_OK, createAlmanac(&almanac));
    EXPECT_EQ(1200, almanac->get_unit());
    // A result of 0 shows the factory handed out exactly one reference. The release has to precede
    // FreeLibrary, because the object's code lives in that module.
    EXPECT_EQ(0u, almanac->Release());
    FreeLibrary(installed);
}

TEST(AlmanacExports, ObjectsAnswerTheirInterfaces) {
    IOrvAlmanac* almanac = nullptr;
    IOrvInformationStore* store = nullptr;
    ASSERT_TRUE(AlmanacLibrary::Instance().create_almanac && AlmanacLibrary::Instance().create_store);
    ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_almanac(&almanac));
    ASSERT_EQ(S_OK, AlmanacLibrary::Instance().create_store(&store));
    struct Case {
        IUnknown* object;
        const IID* iid;
        HRESULT expected;
    } cases[] = {
        {almanac, &IID_IUnknown, S_OK},         {almanac, &IID_IOrvAlmanac, S_OK},
        {almanac, &IID_IOrvInformationStore, E_NOINTERFACE},
        {store, &IID_IUnknown, S_OK},           {store, &IID_IOrvInformationStore, S_OK},
        {store, &IID_IOrvAlmanac, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        // Starts non-null, so a refused query passes only if it clears the pointer.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(c.expected, c.object->QueryInterface(*c.iid, &out));
        if (c.expected == S_OK) {
            // IUnknown and the object's own interface must come back as the same pointer.
            EXPECT_EQ(static_cast<void*>(c.object), out);
            // The query added one reference to the creator's one; a return of 1 shows that it did
            // so exactly once.
            EXPECT_EQ(1u, c.object->Release());
        } else {
            EXPECT_EQ(nullptr, out);
        }
        EXPECT_EQ(E_POINTER, c.object->QueryInterface(IID_IUnknown, nullptr));
    }
    almanac->Release();
    store->Release();
}

// Follows the entry's count: 1 at the start, 2 once stored, 3 after a get, 2 when the caller
// releases its copy, and 1 when storing null empties the key. An empty key answers -4514 and nulls
// the output.
TEST_F(Store, EmptyKeysAnswerEmptyEntry) {
    IUnknown* out = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(-4514, m_store->get_information(INFO_ORIENTATION, &out));
    EXPECT_EQ(nullptr, out);

    Entry entry;
    EXPECT_EQ(0, m_store->set_information(INFO_BACK_IMAGE, &entry));
    EXPECT_EQ(2u, entry.refs);
    EXPECT_EQ(0, m_store->get_information(INFO_BACK_IMAGE, &out));
    EXPECT_EQ(&entry, out);
    EXPECT_EQ(3u, entry.refs);
    out->Release();

    EXPECT_EQ(0, m_store->set_information(INFO_BACK_IMAGE, nullptr));
    EXPECT_EQ(1u, entry.refs);
    out = reinterpret_cast<IUnknown*>(1);
    EXPECT_EQ(-4514, m_store->get_information(INFO_BACK_IMAGE, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(Store, KeysAreIndependentAndReleasedOnceWithTheStore) {
    Entry entries[8];
    // Keys 0 to 7 double as array indexes, so INFO_BARCODE_RESULT must lie in that range for the
    // lookup below.
    for (int key = 0; key < 8; ++key) EXPECT_EQ(0, m_store->set_information(key, &entries[key]));
    Entry replacement;
    EXPECT_EQ(0, m_store->set_information(INFO_BARCODE_RESULT, &replacement));
    EXPECT_EQ(1u, entries[INFO_BARCODE_RESULT].refs);
    EXPECT_EQ(0, m_store->set_information(-5, &replacement));  // the store does not interpret keys
    // One reference of its own plus one for each of the two keys holding it.
    EXPECT_EQ(3u, replacement.refs);

    m_store->Release();
    m_store = nullptr;
    // The entry replaced earlier must also stand at 1: it was released at replacement and must not
    // be released again with the store.
    for (const Entry& e : entries) {
        EXPECT_EQ(1u, e.refs);
        EXPECT_EQ(0, e.overReleased);
    }
    EXPECT_EQ(1u, replacement.refs);
}

// The store must take the new reference before dropping the old one. With a count of 1, releasing
// first would reach 0 and free the object being stored; freed records that even if a later AddRef
// brings the count back to 1.
TEST_F(Store, StoringTheHeldObjectAgainKeepsIt) {
    Entry entry;
    EXPECT_EQ(0, m_store->set_information(INFO_ORIGINAL_STORE, &entry));
    entry.Release();  // the store now holds the only reference
    EXPECT_EQ(1u, entry.refs);
    EXPECT_EQ(0, m_store->set_information(INFO_ORIGINAL_STORE, &entry));
    EXPECT_EQ(0, entry.freed) << "the object was freed while the store still kept it";
    EXPECT_EQ(1u, entry.refs);
    EXPECT_EQ(0, m_store->set_information(INFO_ORIGINAL_STORE, &entry));
    EXPECT_EQ(1u, entry.refs);
}

TEST_F(Store, SlotsFiveToEightAreNotSupported) {
    using TwoArgs = int(ORV_STDCALL*)(void*, LONG, LONG);
    // Reads the function table through the object's first pointer, so the slots can be called by
    // position, with the object passed as the explicit first argument.
    void** slots = *reinterpret_cast<void***>(m_store);
    for (int slot = 5; slot <= 8; ++slot) {
        // Differing arguments, including negative and largest values, show that the answer does
        // not depend on them.
        for (auto [a, b] : {std::pair<LONG, LONG>{0, 0}, {1, 2}, {-1, 0x7FFFFFFF}})
            EXPECT_EQ(-4433, reinterpret_cast<TwoArgs>(slots[slot])(m_store, a, b)) << "slot " << slot;
    }
}

// The mapping looks at the code, not just the facility: file not found (0x80070002) and access
// denied (0x80070005) are both Win32 errors, yet give -4514 and -4523. The generic failures E_FAIL
// and E_NOINTERFACE also give -4523.
TEST(StoreErrors, HresultsBecomeIsisCodes) {
    struct Case {
        uint32_t hr;
        int expected;
    } cases[] = {
        {0x80070002u, -4514}, {0x80070070u, -4509}, {0x8007007Eu, -4514}, {0x8007000Eu, -4500},
        {0x80070005u, -4523} /* E_ACCESSDENIED */, {0x80004005u, -4523} /* E_FAIL */, {0x80004002u, -4523},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, AlmanacErrorFromHresult(static_cast<int32_t>(c.hr))) << std::hex << c.hr;
}

}  // namespace
