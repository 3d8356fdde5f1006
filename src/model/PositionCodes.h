#pragma once

#include <cstdint>

namespace ywx {

// How a position hangs in its chart's tree.
enum ELinkKind : int32_t {
    kLinkUnbound = -1,
    kLinkCoBox = 1,        // the co-manager box of its owner
    kLinkCoManaged = 2,    // a subordinate of an owner that has a co-box
    kLinkAssistant = 3,    // a child of an assistants arrangement
    kLinkSubordinate = 4,  // any other child bound to a record
    kLinkUnnumbered = 5,   // a position whose id is -1
    kLinkGroup = 6,        // no record has the position's id
};

// Hierarchy boxes are the positions that show a record below a manager.
constexpr bool IsHierarchyLinkKind(int32_t kind)
{
    return kind == kLinkCoManaged || kind == kLinkAssistant || kind == kLinkSubordinate;
}

// Bits of a position's stored state word.
enum EPositionState : uint32_t {
    kStateBranchOnSubChart = 0x1,
    kStateTwin = 0x4,
    kStateHasGroups = 0x8,
    kStateRefGroupExcluded = 0x10,
    kStateRefGroupMark2 = 0x20,
    kStateRefGroupMark3 = 0x40,
    kStateInRing = 0x80,
    kStateCollapsed = 0x100,
    kStateHidden = 0x200,
    kStatePictureHidden = 0x400,
    kStateAutoWidth = 0x800,
    kStateAutoHeight = 0x1000,
    kStateBit13 = 0x2000,
    kStateGroupSlot = 0x4000,
    kStateGroupRight = 0x10000,
    kStateGroupLeft = 0x20000,
    kStateBit20 = 0x100000,
    kStateBit21 = 0x200000,
    kStateCombined = 0x400000,
    kStateRingHead = 0x800000,
    kStateLayoutBit24 = 0x1000000,
    kStateLayoutBit25 = 0x2000000,
};

// Which parts of the state word each kind of position reports and takes.
constexpr uint32_t kStateCommonBits = 0x008000FF;
constexpr uint32_t kStateHierarchyBits = 0x03703F00;
constexpr uint32_t kStateSideBits = 0x34000;  // groups: slot and side
constexpr uint32_t kStateLayoutBits = 0x03001E00;
constexpr uint32_t kStateTwinCopiedBits = 0x008000F8;
constexpr uint32_t kStateHierarchyKeep = 0xFC8FC0FF;
constexpr uint32_t kStateGroupKeep = 0xFFFCBFFF;
constexpr uint32_t kStateLow24Bits = 0x00FFFFFF;
constexpr uint32_t kStateLow16Bits = 0x0000FFFF;
constexpr uint32_t kStateFixedSizeBits = 0x03001800;

// Side classes of peers (state word & kStateSideBits).
enum ESideClass : uint32_t {
    kSideMiddle = 0,
    kSideRight = 0x10000,
    kSideRightSlot = 0x14000,
    kSideLeft = 0x20000,
    kSideLeftSlot = 0x24000,
};

// Property ids of a position.
enum EPositionProperty : int32_t {
    kPosPropState = 20,
    kPosPropBoxOffset = 41,
    kPosPropBranchOffset = 57,
    kPosPropAssistantOffset = 73,
    kPosPropAssistantArrangement = 84,
    kPosPropBranchArrangement = 100,
    kPosPropBoxShadow = 122,
    kPosPropBackground = 138,
    kPosPropBoxFmt = 154,
    kPosPropLegacyLayout = 170,
    kPosPropSpacing = 186,
    kPosPropLineShadow = 202,
    kPosPropLineFmt = 218,
    kPosPropStartArrow = 234,
    kPosPropEndArrow = 250,
    kPosPropGroupIndex = 260,
    kPosPropGroupSlot = 276,
    kPosPropBoxLayout = 298,
    kPosPropCustomBoxLayout = 314,
    kPosPropStateWord = 324,
    kPosPropTouch = 348,
    kPosPropBoxOffsetExtra = 360,
    kPosPropCombineNumber = 378,
    kPosPropMembership = -52,
    kPosPropPlaceAfter = -36,
    kPosPropPlaceBefore = -20,
    kPosPropReparent = -4,
};

// Property of a connector that holds its routing word.
constexpr int32_t kConnectorPropRouting = 116;
// The connector whose routing a position's line follows.
constexpr int32_t kLineConnectorId = 1;
constexpr int32_t kConnectorCount = 7;

// Extra argument of a value set by replay or a follow-up change.
constexpr int32_t kExtraFollowUp = 2;
// Count of a pair of doubles in a value record.
constexpr int32_t kPairCount = 2;

// Change flags a position reports.
enum EPositionChange : uint32_t {
    kChangedMoved = 16,
    kChangedPlaced = 0x400,
    kChangedLine = 0x800,
    kChangedBoxFormat = 0x1000,
    kChangedBoxContent = 0x2000,
    kChangedCollapse = 0x4000,
    kChangedCombine = 0x8000,
    kChangedLayoutSource = 0x10000,
    kChangedBranch = 0x20000,
    kChangedBoxSize = 0x40000,
    kChangedChildren = 0x80000,
    kChangedCoChildren = 0x100000,
    kChangedStructure = 0x200000,
    kChangedGroupSides = 0x400000,
};

// File versions that decide what a position writes.
constexpr int32_t kVersionBoxContentLayouts = 0x000600F2;
constexpr int32_t kVersionBoxOffsetExtra = 0x000710F2;
constexpr int32_t kVersionCombineNumber = 0x000820F2;

// Counter of the factory that combine numbers keep ahead of.
constexpr int kCombineCounter = 0;

}  // namespace ywx
