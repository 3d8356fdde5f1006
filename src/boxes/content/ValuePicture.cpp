#include "boxes/content/ValuePicture.h"

#include <cstddef>
#include <typeinfo>

#include "core/XObj.h"
#include "styles/IPUPicture.h"

namespace ywx {

// The cast searches the object's whole class hierarchy, whose bases are virtual; but where the
// picture lies in an object depends only on the object's class and on which of its parts the
// pointer names, so the thread keeps the last class's answer and finds it by those two.
ywxpu::IPUPicture* PictureOfObject(XObj* object)
{
    if (object == nullptr) {
        return nullptr;
    }
    struct SLastCast {
        const std::type_info* type = nullptr;
        std::ptrdiff_t from = 0;
        std::ptrdiff_t to = 0;
        bool found = false;
    };
    thread_local SLastCast last;
    const std::type_info& type = typeid(*object);
    const auto* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
    const std::ptrdiff_t from = reinterpret_cast<const char*>(object) - whole;
    if (last.type == &type && last.from == from) {
        return last.found ? reinterpret_cast<ywxpu::IPUPicture*>(const_cast<char*>(whole) + last.to)
                          : nullptr;
    }
    auto* picture = dynamic_cast<ywxpu::IPUPicture*>(object);
    last.type = &type;
    last.from = from;
    last.found = picture != nullptr;
    last.to = picture != nullptr ? reinterpret_cast<const char*>(picture) - whole : 0;
    return picture;
}

}  // namespace ywx
