// Save, flush and restore of tag values in memory (0x343 to 0x345) and in
// profile files (0x346 to 0x349). Every handler keeps the feeder and the kit
// in step; the file handlers set the flatbed profile flag, so that the kit's
// values go under their "_flatbed" keys beside the feeder's in one section.
// A save to a file that a side could not write answers that side's error.
#include <string>

#include "CoreConfig.h"
#include "ISIS.h"
#include "InfoLog.h"
#include "MessageHandlers.h"
#include "ProcessProbes.h"
#include "SDKDriverC.h"
#include "TagAccess.h"
#include "TagCtrl.h"
#include "Tags.h"
#include "orv/IsisErrors.h"
#include "orv/IsisMessages.h"
#include "orv/IsisTags.h"
#include "SourceName.h"

namespace orv::core {

namespace {

using namespace orv::isis;

LONG TextArg(const std::string& text) { return static_cast<LONG>(reinterpret_cast<LONG_PTR>(text.c_str())); }

void LogResult(int result, int line) {
    if (result != 0) LogError("error %d %s %d", result, ORV_SOURCE_NAME, line);
}

CTagTarget Kit(CISIS* core) { return CTagTarget::Driver(core->GetDriver() ? core->GetDriver()->AsDriver() : nullptr); }

// The document place follows the kit's tag 2177.
void FollowDocumentPlace(CISIS* core) {
    core->SetDocumentPlace(PlaceOfDocumentPlace(DeviceGetLong(Kit(core), TAG_DOCUMENT_PLACE, 0, 0)));
}

// The kit names its own section to the writer of PIX_TAG_SAVE_FILEEX; the
// writer has no context, so the section chosen for this save waits for it in
// a slot of the saving thread.
thread_local const char* t_saveSection = nullptr;

int32_t ORV_STDCALL WriteToChosenSection(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(t_saveSection ? t_saveSection : section, key, value, file);
}

class CSaveSectionSlot {
public:
    explicit CSaveSectionSlot(const std::string& section) : m_saved(t_saveSection) { t_saveSection = section.c_str(); }
    ~CSaveSectionSlot() { t_saveSection = m_saved; }
    CSaveSectionSlot(const CSaveSectionSlot&) = delete;
    CSaveSectionSlot& operator=(const CSaveSectionSlot&) = delete;

private:
    const char* m_saved;
};

// 0, or -4509 when the file could not take the value.
int WriteProfileLong(const std::string& section, const char* key, LONG value, const std::string& file) {
    const std::string text = std::to_string(value);
    return WritePrivateProfileStringA(section.c_str(), key, text.c_str(), file.c_str()) ? 0 : kDiskFull;
}

// A save goes on through every side, so that as much as can be is written;
// its answer is the first failure, each one logged.
class CSaveResult {
public:
    void Add(int result, int line) {
        LogResult(result, line);
        if (m_result == 0) m_result = result;
    }
    int Result() const { return m_result; }

private:
    int m_result = 0;
};

}  // namespace

/* PIX_TAG_SAVE_VALUE, PIX_TAG_FLUSH_VALUE, PIX_TAG_RESTORE_VALUE: p1 the tag,
   0 for all. */
ORV_MESSAGE_HANDLER(OnSaveFlushRestore) {
    IOrvHopper* feeder = core->GetFeeder();
    if (feeder == nullptr) return 0;
    if (p1 == 0) {
        *passOn = 0;
        LogResult(feeder->DrvSend(msg, p1, p2), __LINE__);
        LogResult(next->HandleMessage(msg, p1, p2), __LINE__);
        if (msg == PIX_TAG_RESTORE_VALUE) FollowDocumentPlace(core);
        return 0;
    }
    CTagCtrl* tag = core->GetTag(TagOf(p1));
    if (tag == nullptr) {
        LogError("error %d %s %d", kNoSuchTag, ORV_SOURCE_NAME, __LINE__);
        return kNoSuchTag;
    }
    *passOn = 0;
    if (msg == PIX_TAG_SAVE_VALUE) return tag->SaveValue(msg, p1, p2, next, passOn);
    if (msg == PIX_TAG_FLUSH_VALUE) return tag->FlushValue(msg, p1, p2, next, passOn);
    return tag->RestoreValue(msg, p1, p2, next, passOn);
}

/* PIX_TAG_SAVE_FILE: p1 section, p2 file (null: the defaults). */
ORV_MESSAGE_HANDLER(AdminCanSave) {
    const CFlatbedProfileScope flatbedProfile(core);
    IOrvHopper* feeder = core->GetFeeder();
    if (feeder == nullptr) return 0;
    if (CoreConfig().GetInt(kAdminCanSave) != 0) {
        LogInfo("AdminCanSave() return TRUE");
        if (!IsAdministrator()) {
            LogTrace("An User is Not Addmin --> Do nothing.");
            *passOn = 0;
            LogTrace("OnTagSaveFile()..... ignore");
            return 0;
        }
        LogTrace("An User is Admin");
    }
    *passOn = 0;
    std::string section;
    std::string file;
    core->ChooseProfilePlace(reinterpret_cast<const char*>(static_cast<LONG_PTR>(p1)),
                             reinterpret_cast<const char*>(static_cast<LONG_PTR>(p2)), &section, &file);
    // What a side could not write is not saved: the application hears it.
    CSaveResult save;
    save.Add(feeder->DrvSend(PIX_TAG_SAVE_FILE, TextArg(section), TextArg(file)), __LINE__);
    {
        const CSaveSectionSlot slot(section);
        const auto writer = static_cast<ProfileWriterFn>(WriteToChosenSection);
        save.Add(next->HandleMessage(PIX_TAG_SAVE_FILEEX, static_cast<LONG>(reinterpret_cast<LONG_PTR>(writer)),
                                     TextArg(file)),
                 __LINE__);
    }
    const bool scanningOption = CoreConfig().GetInt(kScanningOption) != 0;
    const CTagTarget feederTarget = CTagTarget::Feeder(feeder);
    if ((IsEarlierUnitLoaded() || scanningOption) && IsHostCorePairLoaded()) {
        save.Add(WriteProfileLong(section, kScanAheadKey, DeviceGetLong(feederTarget, TAG_SCANAHEAD, 0, 0), file),
                 __LINE__);
    }
    if (IsTwainBridgeLoaded() && scanningOption && IsHostCorePairLoaded()) {
        save.Add(WriteProfileLong(section, kTwainScanModeKey, DeviceGetLong(feederTarget, TAG_TWAIN_SCANMODE, 0, 0),
                                  file),
                 __LINE__);
    }
    return save.Result();
}

/* PIX_TAG_RESTORE_FILE: p1 section, p2 file (null: the defaults). */
ORV_MESSAGE_HANDLER(OnRestoreFile) {
    if (core->GetFeeder() == nullptr) return 0;
    *passOn = 0;
    // A damaged file changed nothing: the application hears so.
    const int result = core->RestoreTagsFromFile(reinterpret_cast<const char*>(static_cast<LONG_PTR>(p1)),
                                                 reinterpret_cast<const char*>(static_cast<LONG_PTR>(p2)), next);
    LogResult(result, __LINE__);
    return result;
}

/* PIX_TAG_SAVE_FILEEX: p1 the writer, p2 the file. */
ORV_MESSAGE_HANDLER(OnSaveFileEx) {
    const CFlatbedProfileScope flatbedProfile(core);
    IOrvHopper* feeder = core->GetFeeder();
    if (feeder == nullptr) return 0;
    *passOn = 0;
    CSaveResult save;
    save.Add(feeder->DrvSend(msg, p1, p2), __LINE__);
    save.Add(next->HandleMessage(msg, p1, p2), __LINE__);
    return save.Result();
}

/* PIX_TAG_RESTORE_FILEEX: p1 the reader, p2 the file. */
ORV_MESSAGE_HANDLER(OnRestoreFileEx) {
    const CFlatbedProfileScope flatbedProfile(core);
    IOrvHopper* feeder = core->GetFeeder();
    if (feeder == nullptr) return 0;
    *passOn = 0;
    LogResult(feeder->DrvSend(msg, p1, p2), __LINE__);
    LogResult(next->HandleMessage(msg, p1, p2), __LINE__);
    FollowDocumentPlace(core);
    return 0;
}

}  // namespace orv::core
