#pragma once

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class XObj;

// The picture an object is, or null: what dynamic_cast to the picture interface answers, for
// the value objects of picture fields, which every box's measure asks about.
ywxpu::IPUPicture* PictureOfObject(XObj* object);

}  // namespace ywx
