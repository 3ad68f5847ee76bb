/*
 * Routes each TWAIN call by group, data type and destination: identity, callback and
 * null-destination control requests are answered here, a source's notices go to the application's
 * callback, and the rest goes to the open source whose Id the destination carries. The state is 2
 * when closed, 3 with the manager open and 4 with at least one source open, and calls out of that
 * order are refused. Listing loads a candidate just long enough to ask for its identity; opening
 * loads it again and keeps it. A refusal made here leaves a condition code that the next status
 * request reads and clears.
 */
#include "SourceManager.h"

#include <cstring>

extern "C" TW_UINT16 WINAPI DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                      TW_UINT16 msg, void* data);

namespace orv::twaindsm {

namespace {
constexpr int kFolderDepth = 4;  // levels of subfolders searched below twain_32

void* WINAPI MemAllocate(TW_UINT32 size) { return GlobalAlloc(GHND, size); }
void WINAPI MemFree(void* handle) { GlobalFree(handle); }
void* WINAPI MemLock(void* handle) { return GlobalLock(handle); }
void WINAPI MemUnlock(void* handle) { GlobalUnlock(handle); }

TW_UINT32 Address(const void* p) { return static_cast<TW_UINT32>(reinterpret_cast<uintptr_t>(p)); }

// A folder's own sources are added before those of its subfolders, which are searched once this
// search handle is closed. Depth 4 covers the start folder and four levels below it. A folder that
// can't be read adds nothing.
void FindSources(const std::string& folder, int depth, std::vector<std::string>* paths) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::string> folders;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            folders.push_back(folder + "\\" + name);
        } else if (name.size() > 3 && _stricmp(name.c_str() + name.size() - 3, ".ds") == 0) {
            // A name must be longer than its ending: a.ds is compared from offset 4 - 3 = 1, and a
            // bare .ds is left out.
            paths->push_back(folder + "\\" + name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    if (depth > 0)
        for (const std::string& sub : folders) FindSources(sub, depth - 1, paths);
}

DSENTRYPROC EntryOf(HMODULE module) {
    return reinterpret_cast<DSENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DS_Entry")));
}
}  // namespace

TW_UINT16 SourceManager::Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                               void* data) {
    if (!origin) return Fail(TWCC_BADPROTOCOL);
    // A source's notice for its application.
    if (dat == DAT_NULL && group == DG_CONTROL) return FromSource(origin, dest, dat, msg);
    if (!dest) {
        if (group != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
        return Control(origin, dest, dat, msg, data);
    }
    if (group == DG_CONTROL && dat == DAT_IDENTITY) return Control(origin, dest, dat, msg, data);
    // The callback is kept in the manager although dest names a source, so this request must not
    // be passed on.
    if (group == DG_CONTROL && dat == DAT_CALLBACK) return Control(origin, dest, dat, msg, data);
    if (m_state < 4) return Fail(TWCC_SEQERROR);
    Source* source = OpenById(dest->Id);
    if (!source) return Fail(TWCC_BADDEST);
    // The source's return code goes back unchanged and m_condition stays as it was, so the
    // application asks the source itself for the reason.
    return source->entry(origin, group, dat, msg, data);
}

SourceManager::Source* SourceManager::OpenById(TW_UINT32 id) {
    const auto it = m_open.find(id);
    return it == m_open.end() ? nullptr : &it->second;
}

TW_UINT16 SourceManager::Control(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    switch (dat) {
    case DAT_PARENT:
        if (msg == MSG_OPENDSM) {
            if (m_state != 2) return Fail(TWCC_SEQERROR);
            m_app = *origin;
            // Applications and sources draw Ids from one counter that closing doesn't reset: the
            // first application gets 1, and the first source opened after it gets 2.
            m_app.Id = m_nextId++;
            origin->Id = m_app.Id;
            origin->SupportedGroups |= DF_DSM2;
            m_state = 3;
            return TWRC_SUCCESS;
        }
        if (msg == MSG_CLOSEDSM) {
            // State 4 is refused too, so the sources must be closed before the manager.
            if (m_state != 3) return Fail(TWCC_SEQERROR);
            m_state = 2;
            m_list.clear();
            return TWRC_SUCCESS;
        }
        return Fail(TWCC_BADPROTOCOL);
    case DAT_STATUS:
        if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
        static_cast<TW_STATUS*>(data)->ConditionCode = m_condition;
        m_condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    case DAT_ENTRYPOINT: {
        if (msg != MSG_GET || !data) return Fail(TWCC_BADPROTOCOL);
        auto* entry = static_cast<TW_ENTRYPOINT*>(data);
        entry->Size = sizeof(TW_ENTRYPOINT);
        entry->DSM_Entry = Address(reinterpret_cast<void*>(&DSM_Entry));
        entry->DSM_MemAllocate = Address(reinterpret_cast<void*>(&MemAllocate));
        entry->DSM_MemFree = Address(reinterpret_cast<void*>(&MemFree));
        entry->DSM_MemLock = Address(reinterpret_cast<void*>(&MemLock));
        entry->DSM_MemUnlock = Address(reinterpret_cast<void*>(&MemUnlock));
        return TWRC_SUCCESS;
    }
    case DAT_IDENTITY:
        if (!data) return Fail(TWCC_BADVALUE);
        if (m_state < 3) return Fail(TWCC_SEQERROR);
        return Identity(origin, msg, static_cast<TW_IDENTITY*>(data));
    case DAT_CALLBACK: {
        if (msg != MSG_REGISTER_CALLBACK || !data) return Fail(TWCC_BADPROTOCOL);
        Source* source = dest ? OpenById(dest->Id) : nullptr;
        if (!source) return Fail(TWCC_BADDEST);
        source->callback = *static_cast<TW_CALLBACK*>(data);
        source->hasCallback = source->callback.CallBackProc != 0;
        return TWRC_SUCCESS;
    }
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

void SourceManager::List(TW_IDENTITY* origin) {
    m_list.clear();
    m_next = 0;
    char windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    std::vector<std::string> paths;
    FindSources(std::string(windows) + "\\twain_32", kFolderDepth, &paths);
    for (const std::string& path : paths) {
        // For a source that is already open this only adds a reference, and the FreeLibrary below
        // takes back just that one.
        HMODULE module = LoadLibraryA(path.c_str());
        if (!module) continue;
        Source source;
        source.path = path;
        DSENTRYPROC entry = EntryOf(module);
        if (entry && entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source.identity) == TWRC_SUCCESS) {
            source.identity.ProductName[sizeof source.identity.ProductName - 1] = '\0';
            m_list.push_back(source);
        }
        FreeLibrary(module);
    }
    // Ids stay with a source's path for the manager's life.
    for (Source& source : m_list) {
        // The Id the source reported for itself is dropped: in the list, 0 means not open, and an
        // open source shows its Id from m_open.
        source.identity.Id = 0;
        for (const auto& open : m_open)
            if (_stricmp(open.second.path.c_str(), source.path.c_str()) == 0) source.identity.Id = open.first;
    }
}

TW_UINT16 SourceManager::Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity) {
    switch (msg) {
    case MSG_GETFIRST:
    case MSG_GETDEFAULT:
        List(origin);
        // An empty list is a normal end for MSG_GETFIRST and leaves m_condition alone, but a
        // failure for MSG_GETDEFAULT.
        if (m_list.empty()) return msg == MSG_GETFIRST ? TWRC_ENDOFLIST : Fail(TWCC_NODS);
        *identity = m_list[0].identity;
        m_next = 1;
        return TWRC_SUCCESS;
    case MSG_GETNEXT:
        if (m_next >= m_list.size()) return TWRC_ENDOFLIST;
        *identity = m_list[m_next++].identity;
        return TWRC_SUCCESS;
    case MSG_OPENDS:
        return OpenSource(origin, identity);
    case MSG_CLOSEDS:
        return CloseSource(origin, identity);
    case MSG_USERSELECT:
        return Fail(TWCC_BUMMER);  // no selection dialog
    default:
        return Fail(TWCC_BADPROTOCOL);
    }
}

TW_UINT16 SourceManager::OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity) {
    if (m_list.empty()) List(origin);
    const Source* found = nullptr;
    // The length is bounded by the field, as a name may fill it without a zero. An empty name
    // takes the first listed source; otherwise length and bytes must both agree, so test doesn't
    // match testdrv.
    const size_t nameLength = strnlen(identity->ProductName, sizeof identity->ProductName);
    for (const Source& s : m_list) {
        if (nameLength == 0 || (strnlen(s.identity.ProductName, sizeof s.identity.ProductName) == nameLength &&
                                std::memcmp(s.identity.ProductName, identity->ProductName, nameLength) == 0)) {
            found = &s;
            break;
        }
    }
    if (!found) return Fail(TWCC_NODS);
    for (const auto& open : m_open)
        if (_stricmp(open.second.path.c_str(), found->path.c_str()) == 0) return Fail(TWCC_MAXCONNECTIONS);
    // Works on a copy, because a call made while the source opens can rebuild m_list and leave
    // found pointing at nothing.
    Source source = *found;
    source.module = LoadLibraryA(source.path.c_str());
    source.entry = source.module ? EntryOf(source.module) : nullptr;
    if (!source.entry) {
        if (source.module) FreeLibrary(source.module);
        return Fail(TWCC_NODS);
    }
    source.identity.Id = m_nextId++;
    const TW_IDENTITY listed = source.identity;
    *identity = listed;
    TW_ENTRYPOINT entry{};
    // The source receives the same function table an application can ask for, and before
    // MSG_OPENDS, so that it has the memory functions while it opens.
    Control(origin, nullptr, DAT_ENTRYPOINT, MSG_GET, &entry);
    source.entry(origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &entry);
    m_open[source.identity.Id] = source;  // the source may call back while it opens
    const TW_UINT16 rc = source.entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, identity);
    if (rc != TWRC_SUCCESS) {
        TW_STATUS status{};
        // The reason has to be fetched while the module is still loaded; m_condition then holds it
        // for the application's next status request.
        source.entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        m_open.erase(listed.Id);
        FreeLibrary(source.module);
        m_condition = status.ConditionCode;
        return rc;
    }
    // The application keeps the identity it opened the source by, whatever
    // the source wrote into the record while it opened.
    *identity = listed;
    // Replaces the identity alone, so a callback registered while the source opened is kept.
    m_open[listed.Id].identity = listed;
    m_state = 4;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity) {
    Source* source = OpenById(identity->Id);
    if (!source) return Fail(TWCC_BADDEST);
    const TW_UINT16 rc = source->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, identity);
    if (rc != TWRC_SUCCESS) return rc;
    // The module is freed first, since erase destroys the entry that source points to.
    FreeLibrary(source->module);
    m_open.erase(identity->Id);
    if (m_open.empty()) m_state = 3;
    return TWRC_SUCCESS;
}

TW_UINT16 SourceManager::FromSource(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 dat, TW_UINT16 msg) {
    // In a notice the roles are swapped: origin is the source, and its Id must belong to an open
    // one.
    Source* source = OpenById(origin->Id);
    if (!source) return Fail(TWCC_BADPROTOCOL);
    if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ && msg != MSG_CLOSEDSOK && msg != MSG_DEVICEEVENT)
        return Fail(TWCC_BADPROTOCOL);
    if (!source->hasCallback) return Fail(TWCC_SEQERROR);  // this manager has no event loop to post through
    auto callback = reinterpret_cast<DSMENTRYPROC>(static_cast<uintptr_t>(source->callback.CallBackProc));
    // Runs the application's callback inside the source's own call and drops its result; a notice
    // without dest goes to the application that opened the manager.
    callback(origin, dest ? dest : &m_app, DG_CONTROL, dat, msg, nullptr);
    return TWRC_SUCCESS;
}

}  // namespace orv::twaindsm
