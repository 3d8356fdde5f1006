#pragma once

#include <cstdint>

#include "util/CDSize.h"

namespace ywx {

// Windows paper codes the program names.
enum EPaperCode : int16_t {
    kPaperCustom = 0,
    kPaperLetter = 1,
};

// Width and height in inches, in portrait, of a Windows paper code; a code the table does not
// know, 0 among them, gives letter (8.5 x 11).
CDSize GetPaperSize(int32_t paperCode);

// Whether the table knows the code.
bool IsKnownPaperCode(int32_t paperCode);

}  // namespace ywx
