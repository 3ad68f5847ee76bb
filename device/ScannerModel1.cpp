#include "ScannerModel1.h"

#include "InfoLog.h"

namespace kestrel {

CScannerModel1::CScannerModel1(const char* modelName, uint16_t vendorId, uint16_t productId, int interfaceType)
    : CGenericScanner(modelName, vendorId, productId, interfaceType) {}

CScannerModel1::CScannerModel1(std::unique_ptr<CDeviceTransport> transport)
    : CGenericScanner(std::move(transport)) {}

bool CScannerModel1::LoadRampTables() {
    const bool loaded = ExchangeRampTables(
        m_rampTable, [this](uint8_t* record) { return Read(kReadRampRecord, 0, record, kRampRecordBytes); },
        [this](uint16_t index, const uint8_t* table, uint32_t length) {
            Send(kReadRampRecord, index, table, length);
        });
    if (!loaded) orv::LogError("CScannerModel1::LoadRampTables() failed");
    return loaded;
}

}  // namespace kestrel
