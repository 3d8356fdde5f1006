/*
 * Passes bytes between a caller's buffer and a stream through one chained rotor cipher, whose
 * direction is set before each transform because reads and writes share it.
 */
#include "storage/filters/CipherFile.h"

namespace ywx {

CCipherFile::CCipherFile(qvplatform::ByteStream& file, const uint8_t* key, int keyLength)
    : m_file(file), m_cipher(nullptr, 0, CRotorCipher::kDirectionEncipher, 0)
{
    m_cipher.SetKey(key, keyLength);
    m_cipher.SetChaining(CRotorCipher::kChainingOn);
}

int64_t CCipherFile::Read(uint8_t* buffer, int64_t size)
{
    const int64_t n = m_file.Read(buffer, size);
    // Only the n bytes that arrived are deciphered; zero or a failure skips the cipher.
    if (n > 0) {
        m_cipher.SetDirection(CRotorCipher::kDirectionDecipher);
        m_cipher.Transform(buffer, n);
    }
    return n;
}

int64_t CCipherFile::Write(uint8_t* buffer, int64_t size)
{
    m_cipher.SetDirection(CRotorCipher::kDirectionEncipher);
    m_cipher.Transform(buffer, size);
    return m_file.Write(buffer, size);
}

}  // namespace ywx
