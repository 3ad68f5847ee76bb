// Binary conventions shared by every deliverable: calling convention of exported
// functions and interface slots, and checks on records that cross modules.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define ORV_STDCALL __stdcall
#else
// A portable core compiled for a host without Windows: the convention has no
// meaning there.
#define ORV_STDCALL
#endif

// Interface slots: pure virtual, stdcall, in the order the contract gives.
#define ORV_METHOD(ret) virtual ret ORV_STDCALL

// Records with a stated size are packed to 1 unless stated otherwise; every such
// record carries a size check beside its definition.
#define ORV_CHECK_SIZE(type, size) \
    static_assert(sizeof(type) == (size), #type " must be " #size " bytes")
#define ORV_CHECK_OFFSET(type, field, offset) \
    static_assert(offsetof(type, field) == (offset), #type "::" #field " must lie at " #offset)

// Records that carry addresses have their stated layout on the 32-bit target
// only; a native build of a portable core (64-bit addresses) skips the check.
#define ORV_CHECK_SIZE32(type, size) \
    static_assert(sizeof(void*) != 4 || sizeof(type) == (size), #type " must be " #size " bytes")
#define ORV_CHECK_OFFSET32(type, field, offset) \
    static_assert(sizeof(void*) != 4 || offsetof(type, field) == (offset), \
                  #type "::" #field " must lie at " #offset)
