// The pixel cores' tests run once per vector path the processor offers
// (VectorLevel): a fixture whose parameter is the path, held as the ceiling
// while the case runs. On i686 a case can also run its work with the stack
// misaligned, as a 32-bit Windows caller may leave it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "VectorLevel.h"

namespace orvtest {

class EveryVectorPath : public testing::TestWithParam<orv::vectors::Level> {
protected:
    orv::vectors::ScopedLimit m_path{GetParam()};
};

inline std::vector<orv::vectors::Level> VectorPaths() {
    std::vector<orv::vectors::Level> paths;
    for (int l = 0; l <= static_cast<int>(orv::vectors::Offered()); ++l)
        paths.push_back(static_cast<orv::vectors::Level>(l));
    return paths;
}

inline std::string VectorPathName(const testing::TestParamInfo<orv::vectors::Level>& info) {
    std::string name;
    for (const char* c = orv::vectors::Name(info.param); *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
// Calls `work()` with the stack pointer `offset` bytes (0, 4, 8 or 12) off a
// 16-byte boundary before the call pushes its argument and return address.
template <typename Work>
void RunWithStackOffset(unsigned offset, Work& work) {
    void (*call)(void*) = [](void* p) { (*static_cast<Work*>(p))(); };
    void* argument = &work;
    asm volatile(
        "movl %%esp, %%esi\n\t"
        "andl $-16, %%esp\n\t"
        "subl %[offset], %%esp\n\t"
        "pushl %[argument]\n\t"
        "call *%[call]\n\t"
        "movl %%esi, %%esp\n\t"
        :
        : [offset] "r"(offset), [argument] "r"(argument), [call] "r"(call)
        : "esi", "eax", "ecx", "edx", "memory", "cc");
}
constexpr bool kStackMayBeMisaligned = true;
#else
template <typename Work>
void RunWithStackOffset(unsigned, Work& work) {
    work();
}
constexpr bool kStackMayBeMisaligned = false;
#endif

}  // namespace orvtest

#define ORV_EVERY_VECTOR_PATH(Suite) \
    INSTANTIATE_TEST_SUITE_P(Path, Suite, testing::ValuesIn(orvtest::VectorPaths()), orvtest::VectorPathName)
