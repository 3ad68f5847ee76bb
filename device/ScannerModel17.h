// Model 17: model 1's window without its ramp tables; the background is read
// once for the feeder and the lines arrive as they are. A document shorter
// than the window is completed in the lid's colour.
#pragma once

#include "ScannerModel1.h"

namespace kestrel {

class CScannerModel17 : public CScannerModel1 {
public:
    using CScannerModel1::CScannerModel1;
    ~CScannerModel17() override;

    BOOL ReadScan(uint32_t first, uint8_t* buffer, uint32_t count) override;
    BOOL StartScan() override;
    // A page of a two-sided batch ended: the other side is next.
    void EndBatchPage() override;

private:
    void PadLines(uint8_t* buffer, uint32_t lines);

    // The side (1 front, 2 rear) whose page has ended: every later request for it is padding.
    int32_t m_paddedSide = 0;
};

}  // namespace kestrel
