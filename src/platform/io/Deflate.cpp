#include "platform/io/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace qvplatform {

namespace {
constexpr int kRawWindowBits = -15;
constexpr int kMemoryLevel = 8;
// zlib counts in uInt; every call moves at most this much.
constexpr size_t kStep = 32768;

// Grows out by extra bytes without ever reserving more than limit: left to itself the vector
// doubles its capacity, which near a large cap would reserve twice what may ever be kept.
bool Grow(std::vector<uint8_t>& out, size_t extra, size_t limit = SIZE_MAX)
{
    try {
        const size_t wanted = out.size() + extra;
        if (wanted > out.capacity()) {
            const size_t doubled = out.capacity() > limit / 2 ? limit : out.capacity() * 2;
            out.reserve(std::max(wanted, std::min(doubled, limit)));
        }
        out.resize(wanted);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}
}  // namespace

bool RawDeflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out, bool finalBlock)
{
    if (size && !data) {
        return false;
    }
    z_stream zs{};
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, kMemoryLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    bool ok = true;
    size_t fed = 0;
    for (;;) {
        const size_t n = std::min(kStep, size - fed);
        const bool last = fed + n == size;
        zs.next_in = const_cast<Bytef*>(data ? data + fed : nullptr);
        zs.avail_in = static_cast<uInt>(n);
        fed += n;
        const int flush = !last ? Z_NO_FLUSH : (finalBlock ? Z_FINISH : Z_SYNC_FLUSH);
        int rc = Z_OK;
        do {
            const size_t before = out.size();
            if (!Grow(out, kStep)) {
                ok = false;
                break;
            }
            zs.next_out = out.data() + before;
            zs.avail_out = static_cast<uInt>(kStep);
            rc = deflate(&zs, flush);
            out.resize(before + (kStep - zs.avail_out));
            if (rc == Z_STREAM_ERROR) {
                ok = false;
                break;
            }
            // Z_BUF_ERROR only means no progress was possible, which ends the loop below.
        } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        if (!ok || last) {
            break;
        }
    }
    deflateEnd(&zs);
    return ok;
}

InflateStatus RawInflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                         size_t outputCap, size_t* consumed)
{
    if (consumed) {
        *consumed = 0;
    }
    if (size && !data) {
        return InflateStatus::DataError;
    }
    z_stream zs{};
    if (inflateInit2(&zs, kRawWindowBits) != Z_OK) {
        return InflateStatus::NoMemory;
    }
    InflateStatus status = InflateStatus::InputEnd;
    size_t used = 0;
    bool done = false;
    while (!done) {
        const size_t n = std::min(kStep, size - used);
        zs.next_in = const_cast<Bytef*>(data ? data + used : nullptr);
        zs.avail_in = static_cast<uInt>(n);
        for (;;) {
            const size_t room = outputCap - std::min(outputCap, out.size());
            // One byte beyond the cap is enough to show that the output passes it.
            const size_t step = room >= kStep ? kStep : room + 1;
            const size_t before = out.size();
            const size_t limit = outputCap == SIZE_MAX ? SIZE_MAX : outputCap + 1;
            if (!Grow(out, step, limit)) {
                status = InflateStatus::NoMemory;
                done = true;
                break;
            }
            zs.next_out = out.data() + before;
            zs.avail_out = static_cast<uInt>(step);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            out.resize(before + (step - zs.avail_out));
            if (out.size() > outputCap) {
                out.resize(outputCap);
                status = InflateStatus::TooLarge;
                done = true;
                break;
            }
            if (rc == Z_STREAM_END) {
                status = InflateStatus::FinalBlock;
                done = true;
                break;
            }
            if (rc == Z_DATA_ERROR || rc == Z_NEED_DICT) {
                status = InflateStatus::DataError;
                done = true;
                break;
            }
            if (rc == Z_MEM_ERROR) {
                status = InflateStatus::NoMemory;
                done = true;
                break;
            }
            if (rc == Z_BUF_ERROR || zs.avail_out != 0) {
                break;  // this piece of input is used up
            }
        }
        const size_t usedNow = n - zs.avail_in;
        used += usedNow;
        if (!done && (used >= size || usedNow == 0)) {
            done = true;  // a stream that ends at a flush point without a final block
        }
    }
    if (consumed) {
        *consumed = used;
    }
    inflateEnd(&zs);
    return status;
}

uint32_t Crc32(uint32_t crc, const void* data, size_t size)
{
    const auto* p = static_cast<const Bytef*>(data);
    while (size > 0) {
        const size_t n = std::min(size, kStep);
        crc = static_cast<uint32_t>(crc32(crc, p, static_cast<uInt>(n)));
        p += n;
        size -= n;
    }
    return crc;
}

}  // namespace qvplatform
