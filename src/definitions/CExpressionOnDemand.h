#pragma once

#include <cstdint>
#include <vector>

#include "core/XPtr.h"
#include "undo/XAction.h"

namespace ywx {

class CExpression;

// An expression written as a property only when the writer asks for it: the stored form is
// built once, for the version of the first writer (format 1 from 0x600F2 on, format 0 before).
class CExpressionOnDemand final : public XAction::XOnDmnd {
public:
    CExpressionOnDemand(const XPtr<CExpression>& expression, int32_t propertyId)
        : m_expression(expression), m_propertyId(propertyId)
    {
    }
    CExpressionOnDemand(const CExpressionOnDemand&) = delete;
    CExpressionOnDemand& operator=(const CExpressionOnDemand&) = delete;
    ~CExpressionOnDemand() = default;

    void WriteTo(XAction& action) override;

private:
    XPtr<CExpression> m_expression;
    std::vector<uint8_t> m_buffer;
    bool m_built = false;
    int32_t m_propertyId;
};

}  // namespace ywx
