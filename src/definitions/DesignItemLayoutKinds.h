#pragma once

namespace ywx {

class CDesignItem;
class XAction;

// Registers kinds 18 (position layout) and 51 (box content layouts of a position).
void RegisterBoxLayoutKinds();

// The objects a kind-18 or kind-51 item has written ahead of itself: for files older than box
// content layouts the legacy layout converted from its companion's layout, else its layouts.
void WriteBoxLayoutKindReferences(CDesignItem& item, XAction& action);

}  // namespace ywx
