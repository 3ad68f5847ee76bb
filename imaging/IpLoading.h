// The orvip.dll binding that most steps make at Init.
#pragma once

#include "ImageLibraries.h"

namespace orv {

// Replaces `held` with a new loaded binding: 0; -4500 without memory (held
// unchanged); -4514 when the library cannot be loaded (logged "m_ip->load()
// error 0x%x in <className>::Init()", the unloaded binding held).
int LoadOrvIp(COrvIPDll*& held, const char* className);

}  // namespace orv
