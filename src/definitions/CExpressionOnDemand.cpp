#include "definitions/CExpressionOnDemand.h"

#include "expressions/CExpression.h"
#include "expressions/ExprExceptions.h"

namespace ywx {

namespace {

constexpr int32_t kCurrentFormatVersion = 0x000B00F2;
// The first version whose expressions are stored in format 1.
constexpr int32_t kVersionExpressionFormat1 = 0x000600F2;

}  // namespace

void CExpressionOnDemand::WriteTo(XAction& action)
{
    if (!m_built && m_expression) {
        m_built = true;
        const int32_t* given = action.GetFormatVersion();
        const bool format1 = (given ? *given : kCurrentFormatVersion) >= kVersionExpressionFormat1;
        try {
            const int32_t size = format1 ? m_expression->GetStoredSizeFormat1()
                                         : m_expression->GetStoredSizeFormat0();
            if (size > 0) {
                m_buffer.resize(static_cast<size_t>(size));
                uint8_t* cursor = m_buffer.data();
                if (format1) {
                    m_expression->WriteFormat1(cursor);
                } else {
                    m_expression->WriteFormat0(cursor);
                }
                m_buffer.resize(static_cast<size_t>(cursor - m_buffer.data()));
            }
        } catch (const expression::CExprExcept&) {
            // An expression without a stored form is written as none.
            m_buffer.clear();
        }
        if (m_buffer.empty()) {
            m_expression.ResetObjectPtr();
        }
    }
    // Writers read the value even at length 0, so it always points somewhere.
    static const uint8_t kNone = 0;
    action.OnProperty(m_propertyId, m_buffer.empty() ? &kNone : m_buffer.data(),
                      static_cast<int32_t>(m_buffer.size()));
}

}  // namespace ywx
