/*
 * Wraps nettle's arcfour cipher behind a flag that tells whether a key was set. SetKey must
 * succeed before Crypt, and data must then be passed in its stream order.
 */
#include "platform/io/Rc4.h"

#include <nettle/arcfour.h>

#include <cstring>

namespace qvplatform {

struct CRc4::State {
    arcfour_ctx ctx;
};

CRc4::CRc4() : m_state(std::make_unique<State>()) {}

CRc4::~CRc4()
{
    std::memset(&m_state->ctx, 0, sizeof m_state->ctx);
}

bool CRc4::SetKey(const void* key, size_t size)
{
    if (!key || size < kMinKeySize || size > kMaxKeySize) {
        return false;
    }
    arcfour_set_key(&m_state->ctx, size, static_cast<const uint8_t*>(key));
    m_keyed = true;
    return true;
}

bool CRc4::Crypt(void* data, size_t size)
{
    if (!m_keyed) {
        return false;
    }
    if (size) {
        auto* p = static_cast<uint8_t*>(data);
        // Source and destination are the same buffer.
        arcfour_crypt(&m_state->ctx, size, p, p);
    }
    return true;
}

}  // namespace qvplatform
