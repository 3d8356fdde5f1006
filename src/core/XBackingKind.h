#pragma once

#include <cstdint>

namespace ywx {

// What services an application backs its projects with, asked of its backing service (XBacking)
// by a checked cast. An application without this part offers no editing services.
class XBackingKind {
public:
    // The kind of an application with editing services; the reader's kind is 3.
    static constexpr int32_t kEditing = 0;
    static constexpr int32_t kReader = 3;

    virtual int32_t GetBackingKind() = 0;

protected:
    virtual ~XBackingKind() = default;
};

}  // namespace ywx
