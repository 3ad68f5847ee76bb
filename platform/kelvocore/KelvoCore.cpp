// Stand-in for the host scanner driver's core: a table of parameters that
// KelvoParGet answers and a test fills with KelvoParSet.
#include <windows.h>

#include <map>
#include <mutex>

#include "orv/KelvoCore.h"

namespace {

constexpr int32_t kUnknownParameter = 1;  // KelvoParGet's failure for an id it does not keep

struct Parameter {
    int32_t value;
    int32_t result;
};

std::mutex g_lock;

std::map<int32_t, Parameter>& Parameters() {
    // The host core starts with its switches off.
    static std::map<int32_t, Parameter> parameters = {
        {orv::kelvo::kParFeatureSwitch, {0, 0}},
        {orv::kelvo::kParPageType, {0, 0}},
        {orv::kelvo::kParBinaryMode, {0, 0}},
    };
    return parameters;
}

}  // namespace

extern "C" int32_t WINAPI KelvoParGet(int32_t id, int32_t* value) {
    std::lock_guard<std::mutex> hold(g_lock);
    auto found = Parameters().find(id);
    if (found == Parameters().end()) return kUnknownParameter;
    if (found->second.result != 0) return found->second.result;
    if (!value) return kUnknownParameter;
    *value = found->second.value;
    return 0;
}

extern "C" void WINAPI KelvoParSet(int32_t id, int32_t value, int32_t result) {
    std::lock_guard<std::mutex> hold(g_lock);
    Parameters()[id] = {value, result};
}
