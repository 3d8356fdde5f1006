#pragma once

#include <cstddef>
#include <cstdint>

namespace QV5 {

// The names and marks of an object-storage document: one element per object, named by its
// type code and id, one attribute per property, texts and long arrays in two side sections.
inline constexpr char kRootName[] = "Project";
inline constexpr char kStringsName[] = "Strings";
inline constexpr char kStreamsName[] = "Streams";
inline constexpr char kXVersionName[] = "XVersion";
inline constexpr char kTemplateName[] = "Template";
inline constexpr char kBoxCountName[] = "BoxCount";
// The project's element; its id is written as -1 whatever the project's id is, and reads as 0.
inline constexpr char kProjectElementName[] = "x-48u-1";
inline constexpr int32_t kProjectWrittenId = -1;
inline constexpr int32_t kProjectReadId = 0;
// An element of this type names no object.
inline constexpr int32_t kNoObjectType = -1;

// Before every element start and before the end tags of elements with children.
inline constexpr char kLineBreak[] = "\r\n";

// Marker letters of attribute names.
inline constexpr char kMarkerPlain = 'a';   // plus n for an inline array of n numbers
inline constexpr char kMarkerText = 'w';    // a Strings entry
inline constexpr char kMarkerStream = 'x';  // a Streams entry
inline constexpr char kMarkerHalves = 'c';  // two 32-bit halves, low first
inline constexpr char kMarkerAmount = 'v';  // a field value's amount in currency units
// Element names of the side sections' entries carry their number behind these letters.
inline constexpr char kTextEntryLetter = 'w';
inline constexpr char kStreamEntryLetter = 'x';

// Arrays of at most this many 32-bit numbers stay in the attribute.
inline constexpr int32_t kInlineNumbers = 4;
// Stream texts longer than this are broken into lines of this length.
inline constexpr size_t kStreamLineLength = 64;
// Amounts are integers in ten-thousandths of a currency unit.
inline constexpr int64_t kAmountScale = 10000;
inline constexpr int kAmountDecimals = 4;

}  // namespace QV5
