/*
 * Decodes a packed formula into a formula style and ties it to the field definition it names in
 * the project. The decoded field number becomes an object reference only for functions that take a
 * field. When the lookup fails, the result falls back to no function with the range of a blank
 * style, so the target never keeps half a formula.
 */
#include "storage/xml/infos/CFormulaBytes.h"

#include "core/XChProject.h"
#include "definitions/XChFieldDef.h"
#include "storage/qvx/QvxForm.h"
#include "styles/CFormulaStyle.h"

namespace QV4 {

namespace {

// Functions not listed count as taking a field, so a new one without an operand must be added
// here, or its formula is wiped when no field is found.
bool HasFieldOperand(int32_t function)
{
    switch (function) {
        case QVX::kFunctionNone:
        case QVX::kFunctionAlc:
        case QVX::kFunctionCnt:
        case QVX::kFunctionLvl:
        case QVX::kFunctionOcr:
        case QVX::kFunctionSlv:
            return false;
        default:
            return true;
    }
}

}  // namespace

void CFormulaBytes::ReadFormulaStyle(ywx::XChProject& project, ywx::CFormulaStyle& target) const
{
    QVX::CQvxForm parsed(reinterpret_cast<const uint8_t*>(m_bytes.constData()),
                         static_cast<size_t>(m_bytes.size()));
    // Cleared before the branch, so functions without a field leave with no operand.
    parsed.operand.ResetObjectPtr();
    if (HasFieldOperand(parsed.operation)) {
        ywx::XPtr<ywx::XChFieldDef> field;
        if (parsed.FieldNumber() >= 0) {
            project.FindFieldDef(parsed.FieldNumber(), field);
        }
        if (field) {
            parsed.operand = ywx::XPtr<ywx::XObj>(field.Get());
        } else {
            // A formula over a field the chart lacks computes nothing.
            const ywx::CFormulaStyle empty(0);
            parsed.operation = QVX::kFunctionNone;
            parsed.operationArg = 0;
            parsed.rangeKind = empty.rangeKind;
            parsed.rangeValue = empty.rangeValue;
            parsed.rangeMin = empty.rangeMin;
            parsed.rangeMax = empty.rangeMax;
        }
    }
    target.CopyFrom(parsed);
    // Set after CopyFrom so that the copy cannot replace it.
    target.mask = ywx::CFormulaStyle::kMaskOperation;
}

}  // namespace QV4
