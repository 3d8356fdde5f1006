#pragma once

namespace ywx {

// A size in chart coordinates (inches).
struct CDSize {
    double cx = 0.0;
    double cy = 0.0;

    constexpr CDSize() = default;
    constexpr CDSize(double w, double h) : cx(w), cy(h) {}

    friend constexpr bool operator==(const CDSize&, const CDSize&) = default;
};

}  // namespace ywx
