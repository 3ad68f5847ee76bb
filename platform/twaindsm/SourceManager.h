// The TWAIN 2 data source manager (TWAINDSM.dll): lists the sources below
// %WINDIR%\twain_32, opens them for one application, passes its calls on and
// hands the sources' notices to the callback the application registered.
#pragma once

#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "orv/Twain.h"

namespace orv::twaindsm {

class SourceManager {
public:
    TW_UINT16 Entry(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg,
                    void* data);

private:
    struct Source {
        std::string path;
        TW_IDENTITY identity{};
        HMODULE module = nullptr;
        DSENTRYPROC entry = nullptr;
        TW_CALLBACK callback{};
        bool hasCallback = false;
    };

    TW_UINT16 Fail(TW_UINT16 condition) {
        m_condition = condition;
        return TWRC_FAILURE;
    }
    TW_UINT16 Control(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_UINT16 Identity(TW_IDENTITY* origin, TW_UINT16 msg, TW_IDENTITY* identity);
    TW_UINT16 OpenSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 CloseSource(TW_IDENTITY* origin, TW_IDENTITY* identity);
    TW_UINT16 FromSource(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT16 dat, TW_UINT16 msg);
    void List(TW_IDENTITY* origin);
    Source* OpenById(TW_UINT32 id);

    int m_state = 2;
    TW_UINT16 m_condition = TWCC_SUCCESS;
    TW_IDENTITY m_app{};
    std::vector<Source> m_list;   // the sources found by the last GETFIRST
    size_t m_next = 0;
    std::map<TW_UINT32, Source> m_open;
    TW_UINT32 m_nextId = 1;
};

}  // namespace orv::twaindsm
