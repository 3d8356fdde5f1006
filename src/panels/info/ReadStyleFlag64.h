#pragma once

#include <cstdint>

namespace ywx {

class XProject;

// The project style's byte under mask bit 0x40; 0 without a project or a value.
uint8_t ReadStyleFlag64(XProject* project);

}  // namespace ywx
