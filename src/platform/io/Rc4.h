#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace qvplatform {

// RC4 key stream over bytes, kept only to read files that old versions enciphered with it; never
// used for new secrets. The key stream runs on from one call to the next.
class CRc4 {
public:
    static constexpr size_t kMinKeySize = 1;
    static constexpr size_t kMaxKeySize = 256;

    CRc4();
    ~CRc4();
    CRc4(const CRc4&) = delete;
    CRc4& operator=(const CRc4&) = delete;

    // False, and nothing keyed, for a key outside 1 to 256 bytes.
    bool SetKey(const void* key, size_t size);
    // Enciphers or deciphers in place (the same operation); false when no key was set.
    bool Crypt(void* data, size_t size);

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_keyed = false;
};

}  // namespace qvplatform
