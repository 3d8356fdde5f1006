#pragma once

// Codes and helpers of box drawing and hit testing that callers outside the box share.

#include <QStringList>
#include <vector>

namespace ywx {

class XObj;

// What a box answers a hit test with.
enum EBoxHitPart : int {
    kBoxHitNothing = 0,
    kBoxHitLabel = 9,
    kBoxHitLinkField = 11,
    kBoxHitPicture = 13,
    kBoxHitInnerBox = 16,
    kBoxHitCollapsed = 17,
    kBoxHitExpanded = 18,
    kBoxHitDrillDown = 19,
    kBoxHitDrillMarked = 20,
    kBoxHitAlsoReportsTo = 24,
    kBoxHitComment = 25,
};

// Decoration kinds of IsDecorationShown.
enum EBoxDecorationKind : int {
    kShowExpandButton = 0,
    kShowAlsoReportsTo = 1,
    kShowDrillMark = 2,
};

// Bits of a model object's own state word that comments use.
enum EObjectStateBit : int {
    kObjectOpened = 0x100,
    kObjectClosed = 0x200,
};

// The row of an "Also reports to:" list of n entries under a point; 0 for a list whose
// rectangle has no height.
int AlsoReportsToRow(double pointY, double top, double height, int n);
// Sorts texts ascending and keeps in order, entry for entry, the position each text started at.
void SortTextsWithIndex(QStringList& texts, std::vector<int>& order);
// The state bits of a model object (its state word masked to the high byte); 0 for null or an
// object that keeps none.
int GetObjectStateBits(XObj* object);

}  // namespace ywx
