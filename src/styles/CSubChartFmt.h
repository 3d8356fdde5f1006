#pragma once

#include <cstdint>

#include "core/CDataCached.h"
#include "styles/StyleValues.h"

namespace ywx {

class XIFHolder;

// The shared page setup of a sub-chart: centring and page options, margins, paper, page
// tiling and scale.
class CSubChartFmt : public CDataCached {
public:
    enum EPropertyId : int32_t {
        kIdFlags = 0x12,
        kIdMargins = 0x29,
        kIdPaper = 0x39,
        kIdOrientation = 0x52,
        kIdPaperCode = 0x62,
        kIdCustomSize = 0x79,
        kIdPageMargins = 0x89,
        kIdPageOverlap = 0x98,
        kIdValue0 = 0xA2,
        kIdValue1 = 0xB2,
        kIdValue2 = 0xC2,
        kIdValue3 = 0xD2,
    };
    static constexpr uint32_t kRecordBits = 0x1FF73;
    // The flags the style sets: the two centring bits and the page options.
    static constexpr uint16_t kStyleFlags = 0x13FB;
    static constexpr int kValueCount = 4;
    // The scale of the fourth value in files that predate it.
    static constexpr int16_t kOldFileScale = 100;
    // Files of format ids below this one predate the fourth value.
    static constexpr int32_t kFirstFormatWithScale = 13;

    CSubChartFmt(CDataUnknown* owner, int32_t id);

    int32_t GetTypeCode() override { return kTypeSubChartFmt; }
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    bool IsEqualTo(XProperty* property) override;
    void WriteProperties(XAction& action) override;
    void ReadProperty(int32_t propertyId, const void* value, int32_t extra) override;

    static CDataCached* Create(CDataUnknown* owner, int32_t id);
    static uint64_t HashProperty(XProperty& property);
    static uint64_t HashRecord(CDataCached& record);

    uint16_t flags = 0;
    CQuadD margins;
    CPairD paper;
    CPairD secondPair;  // always (0, 0) in a record
    int16_t orientation = 0;
    int16_t paperCode = 0;
    CPairD customSize;
    CQuadD pageMargins;
    double pageOverlap = 0.0;
    // Pages across, pages down and the two scales, in stored order.
    int16_t values[kValueCount] = {};
};

// The project's default page setup (id 0): centred landscape pages of the regional paper.
class CSubChartFmt0 final : public CSubChartFmt {
public:
    static constexpr uint16_t kDefaultFlags = 0x233;
    static constexpr double kDefaultMargin = 0.25;

    CSubChartFmt0(CDataUnknown* owner, XIFHolder* host);

    static CDataCached* CreateDefault(CDataUnknown* owner, XIFHolder* host);
};

}  // namespace ywx
