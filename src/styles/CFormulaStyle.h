#pragma once

#include <cstdint>
#include <limits>

#include "core/XPtr.h"
#include "expressions/CExpression.h"
#include "styles/CFormula6.h"
#include "styles/CStyle.h"

namespace ywx {

// The older formula of a field definition (kind 27). Field definitions never keep it: they apply
// it as the newer formula record. The record owns its expression (copies clone it) but shares the
// object its operation refers to.
class CFormulaStyle : public virtual CStyle {
public:
    enum : uint32_t {
        kMaskOperation = 0x01,  // operation, operationArg and operand
        kMaskSwitch2 = 0x02,
        kMaskSwitch3 = 0x04,
        kMaskExpression = 0x08,
        kMaskRange = 0x10,  // rangeKind, rangeValue, rangeMin and rangeMax
        kMaskSwitch1 = 0x20,
        kMaskValue1 = 0x40,
        kMaskValue2 = 0x80,
    };
    static constexpr uint32_t kAllFieldsMask = 0xFF;

    static constexpr int32_t kNoOperation = 0;
    static constexpr int32_t kNoRangeKind = 0;
    // Range values closer than this (single-precision epsilon) are the same.
    static constexpr double kRangeTolerance = 1.1920929e-7;

    explicit CFormulaStyle(uint32_t initialMask);
    CFormulaStyle(const CFormulaStyle& other);
    CFormulaStyle& operator=(const CFormulaStyle& other);
    ~CFormulaStyle() override = default;

    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CFormulaStyle& CopyFrom(const CFormulaStyle& src);
    CFormulaStyle& FillFrom(const CFormulaStyle& src);
    // Expressions and operands compare by identity.
    CFormulaStyle& IntersectWith(const CFormulaStyle& src);
    bool IsEqual(const CFormulaStyle& src) const;

    // The newer formula record that applying this one stands for: the target is rebuilt from
    // the set fields of this record alone, with a clone of the expression.
    void ToFormula6(CFormula6& target) const;

    uint32_t mask;
    int32_t value1 = 0;
    int32_t value2 = 0;
    uint8_t switch1 = 0;
    uint8_t switch2 = 0;
    uint8_t switch3 = 0;
    XPtr<CExpression> expression;
    int32_t operation = kNoOperation;  // three ASCII letters in one word
    int32_t operationArg = 0;
    XPtr<XObj> operand;
    int32_t rangeKind = kNoRangeKind;
    double rangeValue = 0;
    double rangeMin = std::numeric_limits<double>::lowest();
    double rangeMax = std::numeric_limits<double>::max();

private:
    // The bits, among bits, whose values differ from src's.
    uint32_t Differing(const CFormulaStyle& src, uint32_t bits) const;
};

// Registers the property of the older formula kind.
void RegisterFormulaStyleKinds();

}  // namespace ywx
