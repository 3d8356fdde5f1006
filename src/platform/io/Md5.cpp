/*
 * Runs the nettle MD5 steps in one call; null or empty input yields the digest of no bytes.
 */
#include "platform/io/Md5.h"

#include <nettle/md5.h>

namespace qvplatform {

Md5Digest Md5(const void* data, size_t size)
{
    md5_ctx ctx;
    md5_init(&ctx);
    if (data && size) {
        md5_update(&ctx, size, static_cast<const uint8_t*>(data));
    }
    Md5Digest digest{};
    md5_digest(&ctx, digest.size(), digest.data());
    return digest;
}

}  // namespace qvplatform
