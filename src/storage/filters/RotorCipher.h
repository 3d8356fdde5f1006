#pragma once

#include <array>
#include <cstdint>

#include "storage/filters/Rotor.h"

namespace ywx {

// Byte stream cipher: the key stream is the XOR of three rotors of 23, 24 and 25 bytes filled
// from an expanded key, so it repeats every 13800 bytes; with chaining on, every byte is also
// chained to the previous ciphertext byte.
class CRotorCipher {
public:
    static constexpr int kRotorCount = 3;
    static constexpr int kExpandedKeySize = 72;
    static constexpr int kDirectionEncipher = 0;
    static constexpr int kDirectionDecipher = 1;
    static constexpr int kChainingOn = 1;

    CRotorCipher(const uint8_t* key, int keyLength, int direction, int chaining);

    // Expands the key over the rotors; false when a rotor already had a key or the key is empty.
    bool SetKey(const uint8_t* key, int keyLength);
    void SetDirection(int direction) { m_direction = direction; }
    void SetChaining(int chaining) { m_chaining = chaining; }
    int GetChaining() const { return m_chaining; }
    // Enciphers or deciphers in place by the current direction.
    void Transform(uint8_t* buffer, int64_t count);
    void Seek(int position);
    void Reset();

private:
    uint8_t NextKeyByte();

    std::array<CRotor, kRotorCount> m_rotors;
    int m_direction;
    int m_chaining;
    uint8_t m_decipherFeedback = 0;
    uint8_t m_encipherFeedback = 0;
};

}  // namespace ywx
