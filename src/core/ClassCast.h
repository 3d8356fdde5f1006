#pragma once

#include <cassert>
#include <cstddef>
#include <typeinfo>

#include "core/XObj.h"

namespace ywx {

// A cast from an object's root to an interface that a hot path asks for again and again (the
// project's tracking object, asked for by every tracked edit). A cast across the virtual bases
// searches the class hierarchy each time; in every object of one most-derived class the
// interface sits at the same distance from the root, so the distance is found once for the last
// class seen and kept. Null when the object is not an I. For complete objects only: under
// construction or destruction an object's class is not its final one.
template <class I>
I* CastByClass(XObj* root)
{
    if (!root) {
        return nullptr;
    }
    struct SKnown {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool converts = false;
    };
    thread_local SKnown known;
    const std::type_info& type = typeid(*root);
    if (known.type == nullptr || *known.type != type) {
        I* cast = dynamic_cast<I*>(root);
        known.type = &type;
        known.converts = cast != nullptr;
        known.offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(root) : 0;
        return cast;
    }
    I* const cast = known.converts
                        ? reinterpret_cast<I*>(reinterpret_cast<char*>(root) + known.offset)
                        : nullptr;
    // The distance holds for complete objects; debug builds check every answer.
    assert(cast == dynamic_cast<I*>(root));
    return cast;
}

}  // namespace ywx
