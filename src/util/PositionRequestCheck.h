#pragma once

namespace ywx {

struct PosSearchRequest;

// Checks a position search request before anything is collected: it needs a scope and a first
// result list; mode 1 needs start objects, modes 2 and 4 a second list; modes 3 and 4 drop
// their start objects. Ready only when the first list, and the second when given, are empty.
bool IsPositionRequestReady(PosSearchRequest& request);

}  // namespace ywx
