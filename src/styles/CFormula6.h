#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "core/XVariant.h"
#include "definitions/CMapsTo6.h"
#include "expressions/CExpression.h"
#include "styles/CStyle.h"
#include "styles/StyleValues.h"

namespace ywx {

// One entry of a formula record's value list.
struct CFormulaListEntry {
    int32_t key = 0;
    XVariant value;
};

// The formula and value settings that every field definition carries (kind 53). The record owns
// its expression and its value mapping: every copy of the record, the copy constructor included,
// takes a clone of each, so that two records never share one. Three members share bit 0x20 and
// three share bit 0x40; each group is copied and compared as one field.
class CFormula6 : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskOption1 = 0x01,
        kMaskOption2 = 0x02,
        kMaskFlagA = 0x04,
        kMaskFlagB = 0x08,
        kMaskFlagC = 0x10,
        kMaskExpression = 0x20,  // exprKind and expression
        kMaskList = 0x40,        // listKind, listCount and entries
        kMaskRange = 0x80,
        kMaskPair = 0x100,  // pairLow and pairHigh
        kMaskMaps = 0x200,
    };
    static constexpr uint32_t kAllFieldsMask = 0x3FF;

    explicit CFormula6(uint32_t initialMask);
    CFormula6(const CFormula6& other);
    CFormula6& operator=(const CFormula6& other);
    ~CFormula6() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    // Copies every member and the mask as it is (bits above the record's fields included).
    CFormula6& CopyFrom(const CFormula6& src);
    CFormula6& FillFrom(const CFormula6& src);
    // Expressions and mappings compare by identity, not by content.
    CFormula6& IntersectWith(const CFormula6& src);
    bool IsEqual(const CFormula6& src) const;

    uint32_t mask;
    int32_t option1 = 0;
    int32_t option2 = 0;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    uint8_t flagC = 0;
    uint8_t exprKind = 0;  // stored before the expression by the field definition
    XPtr<CExpression> expression;
    int32_t listKind = 0;
    int32_t listCount = 0;
    std::vector<CFormulaListEntry> entries;
    XPtr<CMapsTo6> maps;
    CPairD range;  // (low, high)
    int32_t pairLow = 0;
    int32_t pairHigh = 0;  // meaningful only when pairLow is not 0

private:
    // The bits, among bits, whose values differ from src's.
    uint32_t Differing(const CFormula6& src, uint32_t bits) const;
    void TakeExpression(const CFormula6& src);
    void TakeList(const CFormula6& src);
    void TakeMaps(const CFormula6& src);
};

// Registers the property of the formula kind.
void RegisterFormula6Kinds();

}  // namespace ywx
