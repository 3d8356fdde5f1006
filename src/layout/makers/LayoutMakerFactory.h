#pragma once

#include <memory>

namespace nsLayout {

class CLayoutMaker;
class IContour;

// Every maker class an arrangement can ask for.
enum class EMakerClass {
    kEmpty,
    kDrill,
    kFreeForm,
    kVTree,
    kCoManagers,
    kMultiColumnLine,
    kMultiColumnTree,
    kBandingLine,
    kBandingTree,
    kOneColumnRight,
    kOneColumnLeft,
    kOneColumnRightCenter,
    kOneColumnLeftCenter,
    kOneColumnRightList,
    kOneColumnLeftList,
    kOneColumnRightest,
    kOneColumnLeftest,
    kBoxListCenter,
    kBoxListRight,
    kBoxListLeft,
    kBoxListSuperior,
    kOneColumnLeftAssist,
    kOneColumnRightAssist,
    kTwoColumnAssist,
    kBoxListAssist,
    kBoxListSuperiorAssist,
    kLineRightAssist,
    kLineLeftAssist,
    kLineCenterAssist,
};

// What the factory decides for one box: the class, the code the maker stores (the chosen code
// for the tree, multi-column and banding makers), the box's level and its assistant count.
struct CMakerDecision {
    EMakerClass makerClass = EMakerClass::kVTree;
    int code = 0;
    int level = 0;
    int assistants = 0;
    int routing = 0;
};

// The arrangement code after the automatic layout, the sibling hint and the assistant
// replacement on a plain box.
int ChooseLayoutCode(IContour* box, const CLayoutMaker* parent, int hint);
CMakerDecision DecideLayoutMaker(IContour* box, const CLayoutMaker* parent,
                                 const CLayoutMaker* owner, int hint);
// Whether this build has the class; the others fall back to the plain tree.
bool IsMakerClassBuilt(EMakerClass makerClass);

// The maker of one box. Never null.
std::unique_ptr<CLayoutMaker> CreateLayoutMaker(IContour* box, CLayoutMaker* parent,
                                                CLayoutMaker* owner, int hint);

}  // namespace nsLayout
