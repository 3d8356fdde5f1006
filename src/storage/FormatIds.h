#pragma once

#include <cstdint>

namespace ywx {

// Format ids: a positive id names one variant of one container; id mod 4 gives the container
// and (id - 1) div 4 the generation. In requests -1 asks every format and 0 the formats of an
// extension.
constexpr int32_t kFormatAny = -1;
constexpr int32_t kFormatByExtension = 0;
constexpr int32_t kFormatContainers = 4;

enum EFormatContainer : int32_t {
    kContainerXml = 0,
    kContainerProject = 1,
    kContainerTemplate = 2,
    kContainerObjectStream = 3,
};

// The newest project, template and object-stream ids.
constexpr int32_t kNewestProjectFormat = 29;
constexpr int32_t kNewestTemplateFormat = 30;
constexpr int32_t kNewestObjectStreamFormat = 31;
// The oldest project format, whose object-stream saves take the newest project id instead.
constexpr int32_t kOldestProjectFormat = 1;
// Below this id the formats cannot hold a chart's extra sub-charts.
constexpr int32_t kFirstFormatWithSubCharts = 25;

// Version codes: major in bits 16-23, minor in bits 12-15, sub-version in bits 8-11, low byte
// 0xF2.
constexpr int32_t kCurrentVersionCode = 0x000B00F2;
// What a fresh file information record names as its version.
constexpr uint32_t kDefaultInfoVersion = 0xF2;

// The project format of a format's generation: 2, 3 and 4 give 1, 30 gives 29, 26 gives 25;
// ids that are not positive come back unchanged.
constexpr int32_t RoundDownToOneMod4(int32_t value)
{
    if (value <= 0) {
        return value;
    }
    const int32_t remainder = value % kFormatContainers;
    return remainder == 0 ? value - (kFormatContainers - 1) : value - (remainder - 1);
}

constexpr bool IsFormatOfContainer(int32_t formatId, int32_t container)
{
    return formatId > 0 && formatId % kFormatContainers == container;
}
constexpr bool IsProjectFormat(int32_t formatId)
{
    return IsFormatOfContainer(formatId, kContainerProject);
}
constexpr bool IsTemplateFormatId(int32_t formatId)
{
    return IsFormatOfContainer(formatId, kContainerTemplate);
}
constexpr bool IsObjectStreamFormat(int32_t formatId)
{
    return IsFormatOfContainer(formatId, kContainerObjectStream);
}

}  // namespace ywx
