/*
 * Turns a version code into a display name and the four format ids that belong to it. A table scan
 * finds the nearest known version at or above the code; codes beyond the last row get a name built
 * from their bit fields and the newest ids.
 */
#include "storage/ProducerName.h"

#include <array>

#include "storage/FormatIds.h"

namespace ywx {

namespace {

struct SVersionRow {
    uint32_t versionCode;
    std::array<int32_t, 4> formatIds;
    const char* name;
};

// Rows must stay in ascending code order, because the scan stops at the first match. The names
// cannot be computed from the codes: 0x111F2 has the fields 1, 1, 1 but is named 5.1.5.
constexpr SVersionRow kVersionTable[] = {
    {0x100F2, {1, 2, 3, 4}, "Quorvin 4SE(or previous)"},
    {0x101F2, {5, 6, 7, 8}, "Quorvin 5.0"},
    {0x110F2, {5, 6, 7, 8}, "Quorvin 5.1"},
    {0x111F2, {5, 6, 7, 8}, "Quorvin 5.1.5"},
    {0x600F2, {9, 10, 11, 12}, "Quorvin 6.0"},
    {0x601F2, {9, 10, 11, 12}, "Quorvin 6.01"},
    {0x602F2, {9, 10, 11, 12}, "Quorvin 6.02"},
    {0x603F2, {9, 10, 11, 12}, "Quorvin 6.03"},
    {0x700F2, {13, 14, 15, 16}, "Quorvin 7.0"},
    {0x701F2, {13, 14, 15, 16}, "Quorvin 7.0.1"},
    {0x710F2, {13, 14, 15, 16}, "Quorvin 7.1"},
    {0x800F2, {17, 18, 19, 20}, "Quorvin 8.0"},
    {0x820F2, {17, 18, 19, 20}, "Quorvin 8.2"},
    {0x900F2, {21, 22, 23, 24}, "Quorvin 9.0"},
    {0xA00F2, {25, 26, 27, 28}, "Quorvin 10.0"},
    {0xB00F2, {29, 30, 31, 32}, "Quorvin 11.0"},
};

constexpr std::array<int32_t, 4> kNewestFormatIds = {29, 30, 31, 32};

constexpr int kMajorShift = 16;
constexpr uint32_t kMajorMask = 0xFF;
constexpr int kMinorShift = 12;
constexpr int kSubVersionShift = 8;
constexpr uint32_t kNibbleMask = 0xF;

}  // namespace

QString ProducerNameFromVersion(QString* outName, uint32_t versionCode, int32_t* formatIds)
{
    QString name;
    const std::array<int32_t, 4>* ids = &kNewestFormatIds;
    const SVersionRow* found = nullptr;
    for (const SVersionRow& row : kVersionTable) {
        // A code between two rows takes the later one: 0x112F2 gives the 6.0 row with ids 9 to 12.
        // Everything up to 0x100F2 falls to the first row.
        if (row.versionCode >= versionCode) {
            found = &row;
            break;
        }
    }
    if (found) {
        name = QString::fromLatin1(found->name);
        ids = &found->formatIds;
    } else {
        // For 0xC12F2 the fields are 12, 1 and 2, giving 12.1.2; 0xC00F2 gives 12.0, as a zero
        // sub-version is left out.
        name = QStringLiteral("Quorvin %1.%2")
                   .arg((versionCode >> kMajorShift) & kMajorMask)
                   .arg((versionCode >> kMinorShift) & kNibbleMask);
        const uint32_t subVersion = (versionCode >> kSubVersionShift) & kNibbleMask;
        if (subVersion != 0) {
            name += QStringLiteral(".%1").arg(subVersion);
        }
    }
    // The caller's array must have room for four values.
    if (formatIds) {
        for (size_t i = 0; i < ids->size(); ++i) {
            formatIds[i] = (*ids)[i];
        }
    }
    if (outName) {
        *outName = name;
    }
    return name;
}

}  // namespace ywx
