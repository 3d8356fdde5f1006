#pragma once

namespace ywx {

// Registers the factory through which labels, fields, free text boxes, comments, legend items
// and titles make their in-place editors. Called once at start-up.
void StartInPlaceEditors();

}  // namespace ywx
