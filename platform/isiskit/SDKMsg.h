// The kit's scan queue messages: tag values, notifications, page data and the
// markers with which the scan thread tells the application side where a page's
// data and the page end.
#pragma once

#include <string>

#include "orv/IsisKitLayout.h"
#include "orv/IsisTags.h"

namespace orv::kit {

// A tag value for the application (PutBuffer kinds 0 to 2).
class SDKMsgTagC : public SDKMsgC {
public:
    void Destroy() override { delete this; }
    uint16_t m_wTag = 0;

protected:
    explicit SDKMsgTagC(uint16_t tag) : m_wTag(tag) {}
    virtual ~SDKMsgTagC() = default;
};

class SDKMsgTagLongC : public SDKMsgTagC {
public:
    SDKMsgTagLongC(uint16_t tag, int32_t value) : SDKMsgTagC(tag), m_lValue(value) {}
    int Type() const override { return kMsgTagLong; }
    SDKMsgC* Clone() const override;
    int32_t m_lValue;
};

class SDKMsgTagRatC : public SDKMsgTagC {
public:
    SDKMsgTagRatC(uint16_t tag, int32_t numerator, int32_t denominator)
        : SDKMsgTagC(tag), m_lNumerator(numerator), m_lDenominator(denominator) {}
    int Type() const override { return kMsgTagRational; }
    SDKMsgC* Clone() const override;
    int32_t m_lNumerator;
    int32_t m_lDenominator;
};

class SDKMsgTagAsciiC : public SDKMsgTagC {
public:
    SDKMsgTagAsciiC(uint16_t tag, const char* text) : SDKMsgTagC(tag), m_text(text ? text : "") {}
    int Type() const override { return kMsgTagAscii; }
    SDKMsgC* Clone() const override;
    std::string m_text;
};

// A message without contents: bar data ready, endorser data start and ready,
// and the scan thread's markers (end of data, end of page, end of batch, scan
// error with its ISIS code).
class SDKMsgSignalC : public SDKMsgC {
public:
    explicit SDKMsgSignalC(int kind, int code = 0) : m_kind(kind), m_code(code) {}
    void Destroy() override { delete this; }
    int Type() const override { return m_kind; }
    SDKMsgC* Clone() const override;
    int Code() const { return m_code; }

protected:
    virtual ~SDKMsgSignalC() = default;

private:
    int m_kind;
    int m_code;
};

class SDKMsgBardataReadyC : public SDKMsgSignalC {
public:
    SDKMsgBardataReadyC() : SDKMsgSignalC(kMsgBardataReady) {}
};
class SDKMsgEndorserDataStartC : public SDKMsgSignalC {
public:
    SDKMsgEndorserDataStartC() : SDKMsgSignalC(kMsgEndorserDataStart) {}
};
class SDKMsgEndorserDataReadyC : public SDKMsgSignalC {
public:
    SDKMsgEndorserDataReadyC() : SDKMsgSignalC(kMsgEndorserDataReady) {}
};

// A tag value message of the given kind; null for any other kind or when out
// of memory. value: the number (kind 0), {numerator, denominator} (kind 1),
// the text (kind 2).
SDKMsgC* MakeTagMessage(uint16_t tag, int kind, const void* value);

}  // namespace orv::kit
