#pragma once

namespace ywx {

// Registers the drawing layer's preview renderer: box designs and sub-charts are drawn as
// 8-bit bitmap files, a branch template project through the chart its new projects get. Once
// at start-up.
void RegisterPreviewRenderer();

}  // namespace ywx
