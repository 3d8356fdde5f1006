#pragma once

namespace ywx {

class CBoxStyle;
class CBranchLayout;
class CPosLayout;
class CShadowStyle;
class CSpacingStyle;
class XChPosition;

// A position's styles as its getters answer them (false, with the record's mask 0, for a null
// position), read for the layout without a property made on the heap for each read.
bool ReadBranchStyle(XChPosition* position, CBranchLayout& record, bool clamped);
bool ReadBranchSpacing(XChPosition* position, CSpacingStyle& record, bool clamped);
bool ReadPositionLayout(XChPosition* position, CPosLayout& record, bool clamped);
bool ReadBoxStyle(XChPosition* position, CBoxStyle& record, bool clamped);
bool ReadBoxShadow(XChPosition* position, CShadowStyle& record, bool clamped);

}  // namespace ywx
