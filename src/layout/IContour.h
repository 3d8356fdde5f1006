#pragma once

namespace nsLayout {

// The outline of a box as the tree layout sees it. The box elements implement it; the layout
// hands it back to the scene when it asks a box for connecting-line segments.
class IContour {
public:
    virtual ~IContour() = default;

protected:
    IContour() = default;
    IContour(const IContour&) = default;
    IContour& operator=(const IContour&) = default;
};

}  // namespace nsLayout
