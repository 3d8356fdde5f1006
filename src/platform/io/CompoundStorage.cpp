/*
 * Tests data for the compound-file signature and keeps one process-wide provider in an atomic
 * pointer, null until one is set.
 */
#include "platform/io/CompoundStorage.h"

#include <algorithm>
#include <atomic>

namespace qvplatform {

namespace {
std::atomic<XCompoundFileProvider*> g_provider{nullptr};
}

bool HasCompoundFileSignature(const uint8_t* data, int64_t size)
{
    // The length test comes first, so std::equal never reads past short data.
    return data && size >= static_cast<int64_t>(kCompoundFileSignature.size()) &&
           std::equal(kCompoundFileSignature.begin(), kCompoundFileSignature.end(), data);
}

void SetCompoundFileProvider(XCompoundFileProvider* provider)
{
    g_provider.store(provider);
}

XCompoundFileProvider* CompoundFileProvider()
{
    return g_provider.load();
}

}  // namespace qvplatform
