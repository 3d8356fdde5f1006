#pragma once

#include <QString>
#include <cstdint>

namespace expression {

// Errors of expression operations. They carry no message.
class CExprExcept {
public:
    virtual ~CExprExcept() = default;
    virtual void GetErrorText(QString& out) const { out.clear(); }
};

// A node, operator or value code that the operation cannot handle.
class CExprGeneralError : public CExprExcept {};

// Evaluation errors: an operand of the wrong kind, or a variable the context does not know.
class CExprCountExcept : public CExprExcept {
public:
    enum ECode : int32_t {
        kWrongKind = 0,
        kUnknownVariable = 2,
    };
    explicit CExprCountExcept(int32_t code) : m_code(code) {}
    int32_t GetCode() const { return m_code; }

private:
    int32_t m_code;
};

// The stored data end before a value.
class CBufferOverflowExcept {
public:
    virtual ~CBufferOverflowExcept() = default;
    virtual void GetErrorText(QString& out) const { out.clear(); }
};

}  // namespace expression
