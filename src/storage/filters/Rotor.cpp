/*
 * A ring of key bytes, filled once and then read round and round, with the position kept inside
 * the ring.
 */
#include "storage/filters/Rotor.h"

#include "platform/io/SecretBytes.h"

namespace ywx {

// The rotors hold key material.
CRotor::~CRotor()
{
    qvplatform::WipeMemory(m_bytes.data(), m_bytes.size());
}

bool CRotor::SetKey(const uint8_t* bytes, int count)
{
    if (!m_bytes.empty() || !bytes || count <= 0) {
        return false;
    }
    m_bytes.assign(bytes, bytes + count);
    m_position = 0;
    return true;
}

uint8_t CRotor::Next()
{
    if (m_bytes.empty()) {
        return 0;
    }
    const uint8_t b = m_bytes[static_cast<size_t>(m_position)];
    if (++m_position >= Length()) {
        m_position = 0;
    }
    return b;
}

void CRotor::Seek(int position)
{
    if (m_bytes.empty()) {
        return;
    }
    // The remainder keeps the sign of the position: with 5 bytes, -7 gives -2, which becomes 3.
    const int n = position % Length();
    m_position = n < 0 ? n + Length() : n;
}

}  // namespace ywx
