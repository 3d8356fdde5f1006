#pragma once

namespace ywx {

struct LayoutOptions;

// The page being printed or shown in the print preview.
class CPrintPage {
public:
    // Counted from 1.
    int currentPage = 1;
    bool preview = false;
    // The page layout the printing brings for the page; null when the element's own holds.
    const LayoutOptions* layout = nullptr;
};

}  // namespace ywx
