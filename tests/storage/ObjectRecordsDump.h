#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/TypeCodes.h"
#include "storage/zdx/ObjectStreamFormat.h"

namespace qvtest {

// The records of an object stream as lines of text, one per object and property, indented by
// depth. Without what every open gives out anew: the project's id counter (property 20) and the
// ids of the format records, which the project shares by value and numbers as it makes them.
inline std::string DumpObjectRecordsWithoutFreshIds(const std::vector<uint8_t>& records)
{
    std::string out;
    size_t at = 0;
    int depth = 0;
    auto packed = [&](int32_t& value) {
        if (at >= records.size()) {
            return false;
        }
        const size_t size = ZD5::PackedIntSize(records[at]);
        if (size == 0 || at + size > records.size()) {
            return false;
        }
        value = ZD5::DecodePackedInt(records.data() + at);
        at += size;
        return true;
    };
    for (;;) {
        int32_t type = 0;
        int32_t id = 0;
        if (!packed(type) || !packed(id)) {
            return out + "<cut>";
        }
        if (type == -1 && id == -1) {
            if (--depth == 0) {
                return out;
            }
            continue;
        }
        const bool sharedRecord =
            depth == 1 && type >= ywx::kTypePictureUrl && type <= ywx::kTypeSpacingFmt;
        out += std::string(static_cast<size_t>(depth) * 2, ' ') + "obj " + std::to_string(type) +
               " " + (sharedRecord ? std::string("#") : std::to_string(id)) + "\n";
        ++depth;
        for (;;) {
            int32_t pid = 0;
            if (!packed(pid)) {
                return out + "<cut>";
            }
            pid += ZD5::kPropertyIdBias;
            if (pid == -1) {
                break;
            }
            const int32_t kind = pid & 0xF;
            std::string value;
            if (kind == 10) {
                int32_t v = 0;
                packed(v);
                value = std::to_string(v);
            } else if (kind < 12) {
                int32_t length = 1 << ZD5::ElementShift(kind);
                if (kind == 11 || ZD5::IsArrayKind(kind)) {
                    packed(length);
                    length += ZD5::kLengthBias;
                }
                length = std::max(length, 0);
                for (int32_t i = 0; i < length && at < records.size(); ++i) {
                    value += std::to_string(records[at++]) + ",";
                }
            }
            if (depth == 1 && pid == 20) {
                continue;
            }
            out += std::string(static_cast<size_t>(depth) * 2, ' ') + "p" + std::to_string(pid) +
                   "=" + value + "\n";
        }
    }
}

}  // namespace qvtest
