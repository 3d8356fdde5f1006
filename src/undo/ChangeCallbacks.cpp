/*
 * Keeps the registered callbacks in one program-wide list, where a callback's position is its
 * index; entries are never removed or moved, so an index stays valid while the program runs.
 */
#include "undo/ChangeCallbacks.h"

#include <algorithm>
#include <vector>

namespace ywx {

namespace {

std::vector<ChangeCallback>& Callbacks()
{
    // Created on first use, so registration works even during the construction of other static
    // objects.
    static std::vector<ChangeCallback> callbacks;
    return callbacks;
}

}  // namespace

int32_t RegisterChangeCallback(ChangeCallback callback)
{
    if (!callback) {
        return -1;
    }
    std::vector<ChangeCallback>& callbacks = Callbacks();
    auto found = std::find(callbacks.begin(), callbacks.end(), callback);
    if (found != callbacks.end()) {
        return static_cast<int32_t>(found - callbacks.begin());
    }
    callbacks.push_back(callback);
    return static_cast<int32_t>(callbacks.size() - 1);
}

ChangeCallback FindChangeCallback(int32_t index)
{
    const std::vector<ChangeCallback>& callbacks = Callbacks();
    if (index < 0 || static_cast<size_t>(index) >= callbacks.size()) {
        return nullptr;
    }
    return callbacks[static_cast<size_t>(index)];
}

}  // namespace ywx
