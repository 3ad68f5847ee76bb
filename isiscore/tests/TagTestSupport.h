// A started driver instance of magpie.dll whose feeder (Hopper.dll) and kit
// answer from scripted tag tables: the host scanner's tag set and the driver
// module's tag store. Messages go through IISISCore::HandleMessage with a
// default handling that runs against the kit table.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CoreTestSupport.h"
#include "DriverDoubles.h"
#include "Registry.h"
#include "RegistryGuard.h"
#include "ScriptedTagTable.h"
#include "orv/IsisMessages.h"

namespace orvtest {

constexpr WORD kForwardedTag = 9998;   // a host tag without a class of its own
constexpr WORD kUnknownTag = 9999;     // no side knows it
constexpr int kNoTagComposed = static_cast<int>(0xEE6A1234u);  // -4502 with the driver id 0x1234

template <typename T>
LONG Arg(T* pointer) {
    return static_cast<LONG>(reinterpret_cast<LONG_PTR>(pointer));
}

class TagCore : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The host scanner's usual tags (feeder) and the driver module's store.
    void FillHostTags();
    void FillKitTags();
    // NewDriver and StartDriver; without a flatbed the scanner information
    // is detected with the flatbed unplugged. Sent messages are cleared.
    void Start(bool flatbed = true, int startResult = 0, const std::vector<std::string>& extra = {});
    void End();
    // EndDriver alone: magpie.dll stays loaded.
    void EndDriver();
    // One message through HandleMessage with a fresh default handling.
    int Send(WORD msg, LONG p1, LONG p2);
    int SendLong(WORD tag, LONG value) { return Send(orv::isis::PIX_TAG_SET_LONG, tag, value); }
    LONG GetLong(WORD tag, int* result = nullptr);
    void ClearSent();
    orv::IOrvTagHook* Hook() const { return m_hook; }
    orv::IISISCore* Core() const { return m_loaded ? m_loaded->core() : nullptr; }
    CLoadedCore* Loaded() const { return m_loaded.get(); }
    // Start loads this file from beside the program as magpie.dll (a test copy).
    void UseCoreCopy(std::string file) { m_coreCopy = std::move(file); }

    CScriptedTagTable feeder{"feeder"};
    CScriptedTagTable kit{"kit"};
    std::unique_ptr<CKitDefault> lastDefault;
    CPxnDriverDouble driver;
    CInvokerDouble invoker;

private:
    RegistryValueGuard m_pennant{orv::kSharedFilesKey, "Pennant.dll"};
    std::unique_ptr<RegistryKeyGuard> m_flatbedKey;
    std::unique_ptr<CLoadedCore> m_loaded;
    std::string m_coreCopy;
    orv::IOrvTagHook* m_hook = nullptr;
    bool m_started = false;
};

// The names of a page size list, and which of them is current.
std::vector<std::string> Names(orv::IEnumPageSize* list, std::string* current = nullptr);
std::vector<LONG> Values(orv::IEnumLong* list, LONG* current = nullptr);

}  // namespace orvtest
