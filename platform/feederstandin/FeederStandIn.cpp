/*
 * Answers the core's tag messages from an in-memory table and tells the scan calls that there is
 * no page. The constructor fills the table from an ini section; after that DrvSend is the way to
 * it. DrvSend holds the lock for the whole call, splits p1 into tag and index for the tag
 * messages, takes p2 as a value or an address according to the message, and leaves the checks on
 * tags and values largely to the table. Value transactions push and pop whole copies of that
 * table. The three interfaces share one reference count, and the object deletes itself when it
 * reaches zero.
 */
#include "FeederStandIn.h"

#include <cstring>
#include <string>
#include <vector>

#include "CriticalSectionLock.h"
#include "InfoLog.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "orv/OrvDeviceInfo.h"

namespace feederstandin {

using namespace orv;
using namespace orv::isis;

namespace {
template <typename T>
T* Out(LONG p) {
    // Going through intptr_t widens the number to pointer size first. Zero becomes a null pointer,
    // which is what the callers test for.
    return reinterpret_cast<T*>(static_cast<intptr_t>(p));
}
uint16_t TagOf(LONG p1) { return static_cast<uint16_t>(p1 & 0xFFFF); }
// The unsigned cast keeps the shift free of sign bits: 0xFFFE0100 gives index 0xFFFE and, through
// TagOf, tag 0x0100 (256).
uint16_t IndexOf(LONG p1) { return static_cast<uint16_t>((static_cast<uint32_t>(p1) >> 16) & 0xFFFF); }
}  // namespace

CFeederStandIn::CFeederStandIn(const char* settingsFile) {
    // Must come before any DrvSend. Seeding itself takes no lock, since no other thread can have
    // the object yet.
    InitializeCriticalSection(&m_cs);
    Seed(settingsFile);
}

CFeederStandIn::~CFeederStandIn() { DeleteCriticalSection(&m_cs); }

// "tag=value" or "tag[index]=value" lines of [HostTags]; a line the table
// cannot take is logged and left out.
void CFeederStandIn::Seed(const char* settingsFile) { SeedSection(kSettingsSection, settingsFile, false); }

void CFeederStandIn::SeedSection(const char* sectionName, const char* settingsFile, bool sharedSection) {
    // The call fills this with lines that each end in a null, with one more null after the last. A
    // missing file or section gives length 0, so the loop does not run and the table keeps its
    // values.
    std::vector<char> section(32768, '\0');
    const DWORD length = GetPrivateProfileSectionA(sectionName, section.data(),
                                                   static_cast<DWORD>(section.size()), settingsFile);
    // Stepping by the line's length plus one lands on the next line's first character; an empty
    // line marks the end of the list.
    for (const char* line = section.data(); line < section.data() + length && *line; line += std::strlen(line) + 1) {
        // The first '=' divides the line, so a value may itself contain one. "1387[3]=99" becomes
        // tag 1387, index 3, text "99". A line without '=' is no host key.
        const char* eq = std::strchr(line, '=');
        uint16_t tag = 0, index = 0;
        const bool hostKey = eq && HostTagTable::ParseKey(std::string(line, eq), &tag, &index);
        // Must come before the logging below, or the named values in a shared section would be
        // reported as bad lines. A numbered key with a value the table refuses is still logged.
        if (!hostKey && sharedSection) continue;  // the kit's values go by name
        if (!hostKey || !m_table.Seed(tag, index, eq + 1)) {
            LogError("Hopper stand-in: %s: line \"%s\" left out", settingsFile, line);
            continue;
        }
        LogTrace("Hopper stand-in: host tag %s", line);
    }
}

HRESULT CFeederStandIn::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // With three interface bases there are three IUnknown parts. Answering IUnknown with the
    // IOrvHopper one keeps its address the same for every query, as COM identity requires. The
    // casts matter because each base lies at its own address in the object.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IOrvHopper)) *out = static_cast<IOrvHopper*>(this);
    else if (IsEqualIID(iid, IID_IOrvScanCtrl)) *out = static_cast<IOrvScanCtrl*>(this);
    else if (IsEqualIID(iid, IID_IOrvDeviceChange)) *out = static_cast<IOrvDeviceChange*>(this);
    else return E_NOINTERFACE;
    // Counted on success only; a refused query leaves *out null and the count unchanged.
    AddRef();
    return S_OK;
}

ULONG CFeederStandIn::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }

// The count starts at 1 for the creator. The result is taken from the decrement and not from
// m_refs, which no longer exists after the delete.
ULONG CFeederStandIn::Release() {
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

int CFeederStandIn::Init(IUnknown*) {
    LogTrace("Hopper stand-in: Init (no host scanner)");
    return kOk;
}

void CFeederStandIn::UnInit() { LogTrace("Hopper stand-in: UnInit"); }

int CFeederStandIn::DrvSend(WORD msg, LONG p1, LONG p2) {
    CriticalSectionLock lock(m_cs);
    // The refusal is the starting value, so a case that breaks out early, for a null pointer or a
    // nonzero p1, returns it.
    int rc = kBadArgument;
    switch (msg) {
    case PIX_TAG_GET_LONG:
        // Here the high word is a position in the table and not a value index, so a caller can
        // walk the tags from 0 up to the count that PIX_TAG_GET_LENGTH gives for tag 0.
        if (TagOf(p1) == TAG_ALL) {  // the tag at the index
            uint16_t tag = 0;
            int32_t* answer = Out<int32_t>(p2);
            // kOk implies that answer is not null, so the write below needs no test of its own.
            rc = answer && m_table.TagAt(IndexOf(p1), &tag) ? kOk : kBadArgument;
            if (rc == kOk) *answer = tag;
            break;
        }
        rc = m_table.GetLong(TagOf(p1), IndexOf(p1), Out<int32_t>(p2));
        break;
    case PIX_TAG_GET_LENGTH:  // of tag 0: the number of tags; of a tag: its values
        rc = kBadArgument;
        if (TagOf(p1) == TAG_ALL && Out<int32_t>(p2)) {
            *Out<int32_t>(p2) = static_cast<int32_t>(m_table.TagCount());
            rc = kOk;
        } else if (TagOf(p1) != TAG_ALL) {
            rc = m_table.ValueCount(TagOf(p1), Out<int32_t>(p2));
        }
        break;
    case PIX_TAG_GET_TYPE: {
        uint16_t type = 0;
        rc = m_table.TypeOf(TagOf(p1), &type) ? kOk : kNoSuchTag;
        // A null p2 is no error here: the result still tells whether the tag exists.
        if (rc == kOk && Out<int32_t>(p2)) *Out<int32_t>(p2) = type;
        break;
    }
    case PIX_TAG_GET_RATIONAL: {
        int32_t* pair = Out<int32_t>(p2);
        // The pair's halves cannot be addressed through a null pointer, so null is handled here.
        // An unknown tag still comes first: tag 6000 with a null p2 gives kNoSuchTag, a known tag
        // kBadArgument.
        rc = pair ? m_table.GetRational(TagOf(p1), IndexOf(p1), &pair[0], &pair[1])
                  : (m_table.Knows(TagOf(p1)) ? kBadArgument : kNoSuchTag);
        break;
    }
    case PIX_TAG_GET_ASCII:  // a non-zero high word bounds the copy
        rc = m_table.GetText(TagOf(p1), Out<char>(p2), IndexOf(p1));
        break;
    case PIX_TAG_SET_ASCII:
        rc = m_table.SetText(TagOf(p1), Out<const char>(p2));
        break;
    case PIX_TAG_SET_LONG:
        // p2 is the new value itself, so zero is valid and nothing is read through it.
        rc = m_table.SetLong(TagOf(p1), IndexOf(p1), p2);
        break;
    case PIX_TAG_SET_RATIONAL: {
        const int32_t* pair = Out<const int32_t>(p2);
        rc = pair ? m_table.SetRational(TagOf(p1), IndexOf(p1), pair[0], pair[1])
                  : (m_table.Knows(TagOf(p1)) ? kBadArgument : kNoSuchTag);
        break;
    }
    case PIX_CHOICE_GET_LONG:
        // The high word selects the limit: for tag 256 at 200 dpi, 0xFFFE gives the maximum 1700,
        // 0xFFFF the minimum 0.
        rc = m_table.AreaLimit(TagOf(p1), IndexOf(p1), Out<int32_t>(p2));
        break;
    case PIX_CHOICE_GET_COUNT:
        rc = m_table.ChoiceCount(TagOf(p1), Out<int32_t>(p2));
        break;
    case PIX_CHOICE_GET_ASCII_LEN:
        rc = m_table.ChoiceTextLength(TagOf(p1), IndexOf(p1), Out<int32_t>(p2));
        break;
    case PIX_CHOICE_GET_ASCII:  // the caller's buffer holds the length answered before
        // The high word already holds the choice's position, so it cannot carry a buffer size as
        // it does for PIX_TAG_GET_ASCII.
        rc = m_table.ChoiceText(TagOf(p1), IndexOf(p1), Out<char>(p2), kHostTextMax);
        break;
    case PIX_CHOICE_GET_RATIONAL: {
        int32_t* pair = Out<int32_t>(p2);
        // Null is passed on for both halves; &pair[1] of a null pair would be a small nonzero
        // address that passes a null test.
        rc = m_table.ChoiceRational(TagOf(p1), IndexOf(p1), pair, pair ? &pair[1] : nullptr);
        break;
    }
    case PIX_TAG_GET_LONG_DEF:
        rc = m_table.GetDefaultLong(TagOf(p1), Out<int32_t>(p2));
        break;
    case PIX_TAG_GET_RATIONAL_DEF: {
        int32_t* pair = Out<int32_t>(p2);
        rc = m_table.GetDefaultRational(TagOf(p1), pair, pair ? &pair[1] : nullptr);
        break;
    }
    case PIX_TAG_GET_LENGTH_DEF:
        rc = m_table.GetDefaultTextLength(TagOf(p1), Out<int32_t>(p2));
        break;
    case PIX_TAG_GET_ASCII_DEF:  // a non-zero high word bounds the copy
        rc = m_table.GetDefaultText(TagOf(p1), Out<char>(p2), IndexOf(p1));
        break;
    // The value transactions of the whole table (tag 0): they nest.
    case PIX_TAG_SAVE_VALUE:
    case PIX_TAG_FLUSH_VALUE:
    case PIX_TAG_RESTORE_VALUE:
        if (p1 != 0) break;
        rc = kOk;
        // A save copies the whole table. A restore copies the newest one back before removing it,
        // while a flush removes it and keeps the current values. With nothing saved, both succeed
        // and change nothing.
        if (msg == PIX_TAG_SAVE_VALUE) {
            m_saved.push_back(m_table);
        } else if (!m_saved.empty()) {
            if (msg == PIX_TAG_RESTORE_VALUE) m_table = m_saved.back();
            m_saved.pop_back();
        }
        break;
    // A settings section of a file: p1 the section, p2 the file.
    case PIX_TAG_SAVE_FILE: {
        // For the file messages p1 is the address of a text, so it is not split into tag and
        // index.
        const char* section = Out<const char>(p1);
        const char* file = Out<const char>(p2);
        if (!section || !file) break;
        rc = kOk;
        // A failed write does not stop the loop: the other lines are still written, and kDiskFull
        // stays as the result. Keys in the section that the table does not write are left as they
        // are.
        for (const auto& [key, text] : m_table.Lines())
            if (!WritePrivateProfileStringA(section, key.c_str(), text.c_str(), file)) rc = kDiskFull;
        break;
    }
    case PIX_TAG_RESTORE_FILE:
        if (!Out<const char>(p1) || !Out<const char>(p2)) break;
        // Seeds over the current table, so tags without a line in the section keep their values.
        // The result is kOk even when the file is missing or lines are refused.
        SeedSection(Out<const char>(p1), Out<const char>(p2), true);
        rc = kOk;
        break;
    case PIX_DRV_STACK:  // the feeder is empty
        if (int32_t* answer = Out<int32_t>(p2)) {
            *answer = kStackNoPage;
            rc = kOk;
        }
        break;
    default:
        rc = kBadArgument;
        break;
    }
    LogDetail("Hopper stand-in: DrvSend(0x%x, 0x%x, 0x%x) = %d", msg, static_cast<unsigned>(p1),
              static_cast<unsigned>(p2), rc);
    return rc;
}

void CFeederStandIn::GetInfo(ORVDEVICEINFO*) {}

// The call succeeds and the missing page is reported through result. Batch and finish calls
// succeed too, so a batch can be opened and closed around no page; starting a page or reading data
// gives kNoPage.
int CFeederStandIn::ScanPageLoaded(int, UINT32* result) {
    if (!result) return kBadArgument;
    *result = kStackNoPage;
    LogTrace("Hopper stand-in: ScanPageLoaded: no page");
    return kOk;
}
int CFeederStandIn::ScanCancel(int) { return kOk; }
int CFeederStandIn::ScanBatchStart(int) { return kOk; }
int CFeederStandIn::ScanForwardTags(int) { return kNoPage; }
int CFeederStandIn::ScanPageStart(int) {
    LogTrace("Hopper stand-in: ScanPageStart: no page");
    return kNoPage;
}
int CFeederStandIn::ScanReadData(IOrvDataStream*, int) { return kNoPage; }
int CFeederStandIn::ScanPageFinish(int) { return kOk; }
int CFeederStandIn::ScanBatchFinish(int) { return kOk; }

int CFeederStandIn::Arrival(IUnknown*) {
    LogTrace("Hopper stand-in: Arrival");
    return kOk;
}
int CFeederStandIn::Remove() {
    LogTrace("Hopper stand-in: Remove");
    return kOk;
}

}  // namespace feederstandin
