/*
 * Spreads a key over a set of rotors and XORs buffers in place with the bytes they give. Each byte
 * handled moves every rotor one step, so both sides must process the same bytes from the same
 * rotor position. The feedback bytes last from one Transform call to the next, so a buffer may be
 * passed in pieces.
 */
#include "storage/filters/RotorCipher.h"

namespace ywx {

CRotorCipher::CRotorCipher(const uint8_t* key, int keyLength, int direction, int chaining)
    : m_direction(direction), m_chaining(chaining)
{
    if (keyLength != 0) {
        SetKey(key, keyLength);
    }
}

bool CRotorCipher::SetKey(const uint8_t* key, int keyLength)
{
    // Without key bytes the expansion has nothing to take its modulo by.
    if (!key || keyLength <= 0) {
        return false;
    }
    std::array<uint8_t, kExpandedKeySize> expanded{};
    uint8_t b = 0;
    for (int i = 0; i < kExpandedKeySize; ++i) {
        const uint8_t k = key[i % keyLength];
        b = static_cast<uint8_t>(b + (k + i) * 17);
        expanded[static_cast<size_t>(i)] = static_cast<uint8_t>(k * b + key[(i + 1) % keyLength]);
    }
    int spread = 0;
    // The steps add up to 1 + 2 = 3, so base is (72 - 3) / 3 = 23 and the lengths 23, 24 and 25
    // use up all 72 expanded bytes.
    for (int j = 1; j < kRotorCount; ++j) {
        spread += j;
    }
    const int base = (kExpandedKeySize - spread) / kRotorCount;
    if (base == 0) {
        return false;
    }
    bool ok = true;
    int offset = 0;
    for (int j = 0; j < kRotorCount; ++j) {
        const int length = base + j;
        // The call stands before && so that a refusing rotor does not keep the later ones from
        // getting their bytes.
        ok = m_rotors[static_cast<size_t>(j)].SetKey(expanded.data() + offset, length) && ok;
        offset += length;
    }
    expanded.fill(0);
    return ok;
}

uint8_t CRotorCipher::NextKeyByte()
{
    uint8_t k = 0;
    for (CRotor& rotor : m_rotors) {
        k ^= rotor.Next();
    }
    return k;
}

void CRotorCipher::Transform(uint8_t* buffer, int64_t count)
{
    if (!buffer) {
        return;
    }
    const bool chained = m_chaining == kChainingOn;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t x = buffer[i];
        const uint8_t k = NextKeyByte();
        if (m_direction == kDirectionEncipher) {
            const uint8_t c = x ^ k ^ m_encipherFeedback;
            if (chained) {
                m_encipherFeedback = c;
            }
            buffer[i] = c;
        } else {
            // The feedback must be the ciphertext in both directions; here that is the input byte,
            // kept in x because buffer[i] is overwritten.
            buffer[i] = x ^ k ^ m_decipherFeedback;
            if (chained) {
                m_decipherFeedback = x;
            }
        }
    }
}

void CRotorCipher::Seek(int position)
{
    for (CRotor& rotor : m_rotors) {
        rotor.Seek(position);
    }
}

void CRotorCipher::Reset()
{
    for (CRotor& rotor : m_rotors) {
        rotor.Reset();
    }
}

}  // namespace ywx
