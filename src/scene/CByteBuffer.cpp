/*
 * Turns a project option's stored bytes into 32-bit numbers. Loading leaves the cursor unset, so
 * reads fail until Rewind. ReadInt32Option runs that sequence, then reads until too few bytes
 * remain.
 */
#include "scene/CByteBuffer.h"

#include <cstring>

#include "core/XProject.h"
#include "core/XVariant.h"

namespace ywx {

void CByteBuffer::Reset()
{
    m_data.assign(kInitialCapacity, 0);
    // Read goes by this length, so the block's zero bytes are never handed out.
    m_length = 0;
    m_cursor = kNoCursor;
}

bool CByteBuffer::LoadOption(XProject* project, int32_t optionId, int32_t scope)
{
    m_data.clear();
    m_data.shrink_to_fit();
    m_length = 0;
    m_cursor = kNoCursor;
    XVariant value;
    if (project == nullptr || !project->GetOption(optionId, scope, value) ||
        value.Kind() != kVarBytes) {
        return false;
    }
    const QByteArray& bytes = value.Bytes();
    m_data.assign(bytes.begin(), bytes.end());
    m_length = m_data.size();
    return m_length > 0;
}

bool CByteBuffer::Read(void* destination, size_t n)
{
    // The cursor stays within m_length, so the subtraction cannot wrap, whereas m_cursor + n
    // could.
    if (m_cursor == kNoCursor || n > m_length - m_cursor) {
        return false;
    }
    if (n > 0) {
        std::memcpy(destination, m_data.data() + m_cursor, n);
    }
    m_cursor += n;
    return true;
}

bool CByteBuffer::ReadInt32(int32_t& value)
{
    uint8_t b[4];
    if (!Read(b, sizeof b)) {
        return false;
    }
    // Bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513.
    value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                 uint32_t(b[3]) << 24);
    return true;
}

std::vector<int32_t> ReadInt32Option(XProject* project, int32_t optionId, int32_t scope)
{
    std::vector<int32_t> values;
    CByteBuffer buffer;
    // A failed load leaves no bytes, so the list comes back empty.
    buffer.LoadOption(project, optionId, scope);
    buffer.Rewind();
    int32_t v = 0;
    while (buffer.ReadInt32(v)) {
        values.push_back(v);
    }
    return values;
}

}  // namespace ywx
