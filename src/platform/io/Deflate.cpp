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

namespace {

// Output up to this share of the cap (and at least kMinDirectOutput) is expanded into a buffer
// that grows by doubling. Beyond it the rest of the stream is measured first, so that the buffer
// is sized once: a stream near the cap then needs the cap plus this share, not one and a half or
// twice the cap, and a stream past the cap is refused without expanding it at all.
constexpr size_t kDirectShare = 16;
constexpr size_t kMinDirectOutput = size_t{1} << 20;

// The input of one expansion, handed to zlib in pieces that fit its counters.
struct SInflateInput {
    const uint8_t* data;
    size_t size;
    size_t handed = 0;  // bytes given to zlib so far
};

// One call of inflate into room bytes at dst; produced tells how many it wrote.
int InflateInto(z_stream& zs, SInflateInput& in, uint8_t* dst, size_t room, size_t& produced)
{
    if (zs.avail_in == 0 && in.handed < in.size) {
        const size_t n = std::min(kStep, in.size - in.handed);
        zs.next_in = const_cast<Bytef*>(in.data + in.handed);
        zs.avail_in = static_cast<uInt>(n);
        in.handed += n;
    }
    zs.next_out = dst;
    zs.avail_out = static_cast<uInt>(room);
    const int rc = inflate(&zs, Z_NO_FLUSH);
    produced = room - zs.avail_out;
    return rc;
}

// What a return code of inflate ends with; false while the expansion goes on. Z_BUF_ERROR means
// no progress was possible: with every input byte handed over, the stream ends at a flush point
// without a final block.
bool Ends(int rc, const z_stream& zs, const SInflateInput& in, InflateStatus& status)
{
    switch (rc) {
        case Z_STREAM_END:
            status = InflateStatus::FinalBlock;
            return true;
        case Z_DATA_ERROR:
        case Z_NEED_DICT:
        case Z_STREAM_ERROR:
            status = InflateStatus::DataError;
            return true;
        case Z_MEM_ERROR:
            status = InflateStatus::NoMemory;
            return true;
        case Z_BUF_ERROR:
            if (zs.avail_in == 0 && in.handed >= in.size) {
                status = InflateStatus::InputEnd;
                return true;
            }
            return false;
        default:
            return false;
    }
}

// How many bytes the rest of the stream expands to, counted on a copy of its state without
// keeping them; stops once the count passes limit. False when zlib cannot copy the state.
bool MeasureRest(z_stream& zs, const SInflateInput& in, size_t limit, size_t& count)
{
    z_stream probe{};
    if (inflateCopy(&probe, &zs) != Z_OK) {
        return false;
    }
    SInflateInput rest = in;
    uint8_t scratch[kStep];
    InflateStatus ignored = InflateStatus::InputEnd;
    count = 0;
    for (;;) {
        size_t produced = 0;
        const int rc = InflateInto(probe, rest, scratch, sizeof scratch, produced);
        count += produced;
        if (count > limit || Ends(rc, probe, rest, ignored)) {
            break;
        }
    }
    inflateEnd(&probe);
    return true;
}

// Reserves room for wanted bytes in out, doubling the capacity up to limit, and counts what is
// held while a buffer is replaced.
bool ReserveCounted(std::vector<uint8_t>& out, size_t wanted, size_t limit, size_t& peak)
{
    const size_t before = out.capacity();
    if (before >= wanted) {
        return true;
    }
    const size_t doubled = before > limit / 2 ? limit : before * 2;
    try {
        out.reserve(std::max(wanted, std::min(doubled, limit)));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    const size_t after = out.capacity();
    peak = std::max(peak, after == before ? after : before + after);
    return true;
}

}  // namespace

InflateStatus RawInflate(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                         size_t outputCap, size_t* consumed, size_t* peakBytes)
{
    if (consumed) {
        *consumed = 0;
    }
    size_t peak = out.capacity();
    if (peakBytes) {
        *peakBytes = peak;
    }
    if (size && !data) {
        return InflateStatus::DataError;
    }
    if (out.size() > outputCap) {
        return InflateStatus::TooLarge;
    }
    z_stream zs{};
    if (inflateInit2(&zs, kRawWindowBits) != Z_OK) {
        return InflateStatus::NoMemory;
    }
    SInflateInput in{data, size};
    const size_t direct = std::min(outputCap, std::max(kMinDirectOutput, outputCap / kDirectShare));
    // The output never grows past this: the cap, or the size the rest was measured to give.
    size_t bound = outputCap;
    bool measured = false;
    InflateStatus status = InflateStatus::InputEnd;
    for (;;) {
        const size_t kept = out.size();
        if (kept == bound) {
            // One more byte shows whether the stream goes on; a byte past the cap is never kept.
            uint8_t extra = 0;
            size_t produced = 0;
            const int rc = InflateInto(zs, in, &extra, 1, produced);
            if (produced != 0) {
                if (bound == outputCap) {
                    status = InflateStatus::TooLarge;
                    break;
                }
                // The measure fell short: go on without it.
                bound = outputCap;
                if (!ReserveCounted(out, kept + 1, outputCap, peak)) {
                    status = InflateStatus::NoMemory;
                    break;
                }
                out.push_back(extra);
            }
            if (Ends(rc, zs, in, status)) {
                break;
            }
            continue;
        }
        const size_t room = std::min(kStep, bound - kept);
        if (out.capacity() - kept < room) {
            if (!measured && kept + room > direct) {
                // The output leaves the share that grows by doubling: size the buffer once.
                measured = true;
                size_t rest = 0;
                if (!MeasureRest(zs, in, outputCap - kept, rest)) {
                    status = InflateStatus::NoMemory;
                    break;
                }
                if (rest > outputCap - kept) {
                    status = InflateStatus::TooLarge;
                    break;
                }
                bound = kept + rest;
                if (!ReserveCounted(out, bound, bound, peak)) {
                    status = InflateStatus::NoMemory;
                    break;
                }
                continue;
            }
            if (!ReserveCounted(out, kept + room, measured ? bound : direct, peak)) {
                status = InflateStatus::NoMemory;
                break;
            }
        }
        out.resize(kept + room);
        size_t produced = 0;
        const int rc = InflateInto(zs, in, out.data() + kept, room, produced);
        out.resize(kept + produced);
        if (Ends(rc, zs, in, status)) {
            break;
        }
    }
    if (consumed) {
        *consumed = in.handed - zs.avail_in;
    }
    if (peakBytes) {
        *peakBytes = peak;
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
