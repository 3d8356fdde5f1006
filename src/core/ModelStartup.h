#pragma once

namespace ywx {

// Fills every registry of the data model (creators by type code, style property kinds, …).
// The program calls it once at start-up, before any object is made by type code; later calls
// do nothing.
void StartModel();

}  // namespace ywx
