#pragma once

namespace ywx {

// The page being printed or shown in the print preview.
class CPrintPage {
public:
    // Counted from 1.
    int currentPage = 1;
    bool preview = false;
};

}  // namespace ywx
