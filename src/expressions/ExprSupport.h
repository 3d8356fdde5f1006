#pragma once

// Internals shared by the node sources: walk depth, deferred release and bounded byte access.

#include <cstdint>
#include <cstring>

#include "expressions/ExprCodes.h"
#include "expressions/ExprExceptions.h"
#include "expressions/IExprNode.h"

namespace expression {

// Counts how deep the current walk over a tree is, per thread. A walk that goes deeper than
// kMaxNodeDepth stops there instead of exhausting the stack.
class CDepthScope {
public:
    CDepthScope();
    ~CDepthScope();
    CDepthScope(const CDepthScope&) = delete;
    CDepthScope& operator=(const CDepthScope&) = delete;

    bool Exceeded() const { return m_exceeded; }
    // Raises CExprGeneralError when the walk is too deep (for operations that may raise).
    void ThrowIfExceeded() const;

private:
    bool m_exceeded;
};

// Releases a node that a destructor lets go of. Releases are queued and run one after the other,
// so destroying a deep tree takes constant stack.
void ReleaseNodeLater(XExprPtr& node);

// Stored data that cannot be read at all: a tree deeper than the cap, or a length that is
// negative or larger than what remains. The whole expression is then read as damaged.
class CStoredFormDamage {};

// The header word of every stored expression.
constexpr uint32_t kStoredHeaderWord = 0xF70100F7;
// The stored text flag: 1 when as-text is off.
constexpr uint8_t kStoredNotAsText = 1;

inline void WriteByte(uint8_t*& cursor, uint8_t value)
{
    *cursor++ = value;
}

inline void WriteInt32(uint8_t*& cursor, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        *cursor++ = static_cast<uint8_t>(v >> (8 * i));
    }
}

inline void WriteDouble(uint8_t*& cursor, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i) {
        *cursor++ = static_cast<uint8_t>(bits >> (8 * i));
    }
}

inline void Require(const uint8_t* cursor, const uint8_t* end, int64_t count)
{
    if (!cursor || cursor > end || end - cursor < count) {
        throw CBufferOverflowExcept();
    }
}

inline uint8_t ReadByte(const uint8_t*& cursor, const uint8_t* end)
{
    Require(cursor, end, 1);
    return *cursor++;
}

inline int32_t ReadInt32(const uint8_t*& cursor, const uint8_t* end)
{
    Require(cursor, end, 4);
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(*cursor++) << (8 * i);
    }
    return static_cast<int32_t>(v);
}

inline double ReadDouble(const uint8_t*& cursor, const uint8_t* end)
{
    Require(cursor, end, 8);
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= static_cast<uint64_t>(*cursor++) << (8 * i);
    }
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace expression
