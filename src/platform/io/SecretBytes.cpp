/*
 * Zeroes memory through explicit_bzero and does nothing for null or empty input.
 */
#include "platform/io/SecretBytes.h"

#include <string.h>

namespace qvplatform {

void WipeMemory(void* data, size_t size)
{
    if (data && size) {
        explicit_bzero(data, size);
    }
}

}  // namespace qvplatform
