#pragma once

#include <cstdint>

namespace ywx {

class CDataUnknown;

// A custom undo entry. Called with kCallbackRecord when the entry is written (the answer is the
// data word that the record keeps), then with kCallbackUndo, kCallbackRedo when the step is
// replayed and kCallbackRelease when it is released.
using ChangeCallback = int32_t (*)(int32_t operation, CDataUnknown* object, int32_t argument,
                                   int64_t data);

// Records name callbacks by their index in this table, never by address. Registering a
// callback again answers its first index. Callbacks are registered at start-up.
int32_t RegisterChangeCallback(ChangeCallback callback);
// The callback of an index; null for an index that names none.
ChangeCallback FindChangeCallback(int32_t index);

}  // namespace ywx
