/*
 * Picks the layout maker class that will arrange a chart box's children, and builds that maker.
 * The box's stored arrangement code goes through the automatic rule, the sibling hint and the
 * replacement of assistant codes, and the result is turned into a class and a final code. Deciding
 * and building are separate steps: the decision is a plain value, and construction reads it and
 * then ties the new maker to its parent, owner and level. Because the decision reads the parent's
 * level, code, index and pass, makers have to be created from the top of the chart down, each
 * parent with its relations set before its children.
 */
#include "layout/makers/LayoutMakerFactory.h"

#include <algorithm>

#include "layout/AutoArrange.h"
#include "layout/IContour.h"
#include "layout/makers/CBandingLineMaker.h"
#include "layout/makers/CBandingTreeMaker.h"
#include "layout/makers/CBoxListMaker.h"
#include "layout/makers/CDrillMaker.h"
#include "layout/makers/CEmptyMaker.h"
#include "layout/makers/CFreeFormMaker.h"
#include "layout/makers/CLayoutMaker.h"
#include "layout/makers/CLineAssistMaker.h"
#include "layout/makers/CMultiColumnLineMaker.h"
#include "layout/makers/CMultiColumnTreeMaker.h"
#include "layout/makers/COneColumnMaker.h"
#include "layout/makers/CTwoColumnAssistMaker.h"
#include "layout/makers/CVTreeCoManMaker.h"
#include "layout/makers/CVTreeMaker.h"
#include "layout/makers/ColumnLayout.h"
#include "styles/CBranchLayout.h"

namespace nsLayout {

namespace {

// Codes the automatic layout and the assistant replacement choose.
constexpr int kCodeMultiColumnTree4 = 9;
// The codes from here to 24 come in right-hand and left-hand pairs; ChooseCode relies on that
// pairing when a hint asks for the left-hand side.
constexpr int kCodeOneColumnRight = 10;
constexpr int kCodeOneColumnLeft = 11;
constexpr int kCodeOneColumnRightCenter = 12;
constexpr int kCodeOneColumnLeftCenter = 13;
constexpr int kCodeOneColumnRightList = 14;
constexpr int kCodeOneColumnLeftList = 15;
constexpr int kCodeBoxListRight = 17;
constexpr int kCodeBoxListLeft = 18;
constexpr int kCodeOneColumnRightest = 23;
constexpr int kCodeOneColumnLeftest = 24;
// 6 and 8 share the line class, while 7 and the 9 above share the tree class. The makers receive
// the whole code, so they can still tell which of the two was chosen.
constexpr int kCodeMultiColumnLine6 = 6;
constexpr int kCodeMultiColumnLine8 = 8;
constexpr int kCodeMultiColumnTree7 = 7;
// Members of the multi-column and banding family (code & kFamilyMask).
constexpr int kFamilyMultiColumnLine = 0x16;
// The members share 0x16 in their low byte and differ only in the byte above it, so a mask used to
// tell them apart must keep both bytes.
constexpr int kFamilyMultiColumnTree = 0x116;
constexpr int kFamilyBandingLine = 0x216;
constexpr int kFamilyBandingTree = 0x316;
// Assistant variants.
constexpr int kAssistLeftColumn = 21;
constexpr int kAssistRightColumn = 53;
constexpr int kAssistTwoColumns = 85;
constexpr int kAssistBoxList = 117;
constexpr int kAssistLineRight = 149;
constexpr int kAssistLineLeft = 181;
constexpr int kAssistLineCenter = 213;
constexpr int kAssistSuperiorList = 245;
// The variants are 21 plus multiples of 32 (53 is 21 + 32, 245 is 21 + 7 * 32), so their low five
// bits are equal. Telling them apart takes the whole low byte; a narrower mask that kept only
// those five bits would merge them.
constexpr int kAssistVariantMask = 0xFF;

using ywx::CBranchLayout;
constexpr auto IsAssistantCode = CBranchLayout::IsAssistantCode;
constexpr auto IsCoManagerCode = CBranchLayout::IsCoManagerCode;

// The fixed rule of the layout's automatic modes, shared with the stored automatic
// arrangement: modes 1 to 4 (and 11 to 14) are its rules 0 to 3.
int RuleModeOf(int autoLayout)
{
    // Modes without a fixed rule give -1. ChooseCode filters out only the mode -1 itself, so a
    // mode such as 5 still reaches the arrangement rule, with -1 as its rule number.
    switch (autoLayout) {
        case 1:
        case 11:
            return 0;
        case 2:
        case 12:
            return 1;
        case 3:
        case 13:
            return 2;
        case 4:
        case 14:
            return 3;
        default:
            return -1;
    }
}

// Asks the shared arrangement rule for the code of one box. It fills the rule's input from the
// pass statistics, the box's level and child count and its stored code, and keeps nothing between
// calls.
int AutomaticCode(IContour* box, const CLayoutPassInfo& pass, int level, int count, int code)
{
    ywx::ArrangementRuleInput in;
    // The level statistics go by the box's own level, before the offset of a branch layout.
    if (level > 0 && size_t(level - 1) < pass.maxChildren.size()) {
        // Level 1 stands at index 0. The test for a level above 0 comes first because level 0
        // minus 1 would wrap to a huge size_t. Only the length of maxChildren is checked, so
        // leafChildren must be at least as long. Outside the range both inputs keep their
        // defaults.
        in.maxChildren = pass.maxChildren[size_t(level - 1)];
        in.leaves = pass.leafChildren[size_t(level - 1)];
    }
    in.mode = RuleModeOf(pass.autoLayout);
    // The rule counts levels from the top of the branch being laid out. With an offset of 1, a box
    // at level 3 of 6 is passed as level 2 of 5, while its statistics above still come from index
    // 2.
    in.level = level - pass.levelOffset;
    in.levels = pass.levelCount - pass.levelOffset;
    in.count = count;
    in.code = code;
    in.multiRecord = box->IsMultiRecord();
    return ywx::ArrangementRuleCode(in);
}

int LevelOf(IContour* box, const CLayoutMaker* parent)
{
    // Without a parent the box is the top of its layout, at level 0, even when it is a group.
    if (parent == nullptr) {
        return 0;
    }
    // A group is no level of its own: a group under a manager at level 2 stays at 2, and the boxes
    // inside it get 3, the same as the manager's regular children.
    return parent->GetLevel() + (box->IsGroup() ? 0 : 1);
}

// The assistants' maker for the line variants, by where the manager stands among its siblings.
EMakerClass LineAssistClass(int code, const CLayoutMaker* parent)
{
    // Answers a column class instead of a line class for places where the assistants cannot be set
    // by the manager's side: right and left follow the assistants' own code, and the centre
    // variant becomes two columns.
    auto byOwnCode = [code]() {
        switch (code) {
            case kAssistLineRight:
                return EMakerClass::kOneColumnRightAssist;
            case kAssistLineLeft:
                return EMakerClass::kOneColumnLeftAssist;
            default:
                return EMakerClass::kTwoColumnAssist;
        }
    };
    // Under a manager whose own children form a superior list the position among siblings is not
    // looked at; the assistants' code alone decides.
    if (parent != nullptr && parent->GetCode() == kCodeBoxListSuperior) {
        return byOwnCode();
    }
    // A maker that has an owner but no parent has no siblings to compare with, so its owner stands
    // in for it. The step is taken once only, and the owner may itself have no parent, which is
    // why the parent is tested again below.
    const CLayoutMaker* p = parent;
    if (p != nullptr && p->GetParent() == nullptr && p->GetOwner() != nullptr) {
        p = p->GetOwner();
    }
    // From here on g is the arrangement the manager itself stands in, not the one it gives to its
    // children.
    if (p != nullptr && p->GetParent() != nullptr) {
        const int g = p->GetParent()->GetCode();
        // In arrangements with columns on two sides, the index tells the side: indexes 0, 2, 4
        // take the left class and 1, 3, 5 the right one.
        const bool even = p->GetIndex() % 2 == 0;
        const EMakerClass byParity =
            even ? EMakerClass::kLineLeftAssist : EMakerClass::kLineRightAssist;
        // Assistant codes are separated first because they are compared by their low byte, while
        // regular codes are compared by their kind bits. One switch could not serve both masks.
        if (IsAssistantCode(g)) {
            switch (g & kAssistVariantMask) {
                case kAssistLeftColumn:
                    return EMakerClass::kLineLeftAssist;
                case kAssistRightColumn:
                    return EMakerClass::kLineRightAssist;
                case kAssistTwoColumns:
                    return byParity;
                // A manager who is itself in a line arrangement of assistants gets columns for its
                // own assistants, chosen by their code.
                case kAssistLineRight:
                case kAssistLineLeft:
                case kAssistLineCenter:
                    return byOwnCode();
                default:
                    break;
            }
        } else {
            // The kind mask drops count and placement bits, so the column family matches here
            // whichever member it is. Line, tree and banding members all go by parity.
            switch (g & kCodeKindMask) {
                case kCodeMultiColumnLine6:
                case kCodeMultiColumnLine8:
                case kCodeColumnFamily:
                    return byParity;
                case kCodeOneColumnRight:
                case kCodeOneColumnRightCenter:
                case kCodeOneColumnRightList:
                case kCodeOneColumnRightest:
                    return EMakerClass::kLineRightAssist;
                case kCodeOneColumnLeft:
                case kCodeOneColumnLeftCenter:
                case kCodeOneColumnLeftList:
                case kCodeOneColumnLeftest:
                    return EMakerClass::kLineLeftAssist;
                case kCodeCoManagers:
                    return byOwnCode();
                default:
                    break;
            }
        }
    }
    // Reached when the manager has no parent, even through its owner, or when the arrangement
    // around it settles no side, as in a plain tree. The assistants' own code then picks the line
    // class, with the centre for anything but right and left.
    switch (code) {
        case kAssistLineRight:
            return EMakerClass::kLineRightAssist;
        case kAssistLineLeft:
            return EMakerClass::kLineLeftAssist;
        default:
            return EMakerClass::kLineCenterAssist;
    }
}

// The code a class keeps; -1 for the classes that keep the chosen code.
int FixedCode(EMakerClass c)
{
    // Classes that serve one arrangement answer its code, which may differ from the code that led
    // to the class. Code 149 can end in the right-hand column class, for instance, and the
    // decision then carries 53.
    switch (c) {
        // DecideLayoutMaker also passes kCodeNotSet as the chosen code for these classes, so the
        // decision comes out the same whatever the sign of that constant.
        case EMakerClass::kEmpty:
        case EMakerClass::kDrill:
        case EMakerClass::kFreeForm:
            return kCodeNotSet;
        case EMakerClass::kOneColumnRight:
            return kCodeOneColumnRight;
        case EMakerClass::kOneColumnLeft:
            return kCodeOneColumnLeft;
        case EMakerClass::kOneColumnRightCenter:
            return kCodeOneColumnRightCenter;
        case EMakerClass::kOneColumnLeftCenter:
            return kCodeOneColumnLeftCenter;
        case EMakerClass::kOneColumnRightList:
            return kCodeOneColumnRightList;
        case EMakerClass::kOneColumnLeftList:
            return kCodeOneColumnLeftList;
        case EMakerClass::kOneColumnRightest:
            return kCodeOneColumnRightest;
        case EMakerClass::kOneColumnLeftest:
            return kCodeOneColumnLeftest;
        case EMakerClass::kBoxListCenter:
            return kCodeBoxListCenter;
        case EMakerClass::kBoxListRight:
            return kCodeBoxListRight;
        case EMakerClass::kBoxListLeft:
            return kCodeBoxListLeft;
        case EMakerClass::kBoxListSuperior:
            return kCodeBoxListSuperior;
        case EMakerClass::kCoManagers:
            return kCodeCoManagers;
        case EMakerClass::kOneColumnLeftAssist:
            return kAssistLeftColumn;
        case EMakerClass::kOneColumnRightAssist:
            return kAssistRightColumn;
        case EMakerClass::kTwoColumnAssist:
            return kAssistTwoColumns;
        case EMakerClass::kBoxListAssist:
            return kAssistBoxList;
        case EMakerClass::kLineRightAssist:
            return kAssistLineRight;
        case EMakerClass::kLineLeftAssist:
            return kAssistLineLeft;
        case EMakerClass::kLineCenterAssist:
            return kAssistLineCenter;
        case EMakerClass::kBoxListSuperiorAssist:
            return kAssistSuperiorList;
        // The vertical tree, multi-column and banding classes arrive here, since each serves
        // several codes. A new class with a single code needs its own case above, or its decision
        // keeps whatever code was chosen.
        default:
            return -1;
    }
}

// The choice of ChooseLayoutCode for a box whose level and regular child count are known: the
// decision reads the counts once for both (on chart boxes they walk the child positions).
int ChooseCode(IContour* box, const CLayoutMaker* parent, int hint, int level, int count)
{
    int code = 0;
    box->GetArrangementCode(&code);

    // The pass is reached through the parent, so a box without one keeps its stored code even in
    // an automatic mode.
    const CLayoutPassInfo* pass = parent != nullptr ? parent->GetPass() : nullptr;
    // Unset, assistant and co-manager codes are not handed to the automatic rule. An unset code
    // therefore stays unset here and becomes the plain tree later, in DecideLayoutMaker.
    if (parent != nullptr && code != kCodeNotSet && !IsAssistantCode(code) &&
        !IsCoManagerCode(code) && pass != nullptr && pass->autoLayout != -1) {
        // The automatic rule runs before the hint, so the hint mirrors the code the rule chose and
        // not the stored one.
        code = AutomaticCode(box, *pass, level, count, code);
    }

    if (hint != 0) {
        // A right-hand code takes its left-hand twin when the first sibling group has it.
        const int twins[][2] = {{kCodeOneColumnRight, kCodeOneColumnLeft},
                                {kCodeOneColumnRightCenter, kCodeOneColumnLeftCenter},
                                {kCodeOneColumnRightList, kCodeOneColumnLeftList},
                                {kCodeBoxListRight, kCodeBoxListLeft},
                                {kCodeOneColumnRightest, kCodeOneColumnLeftest}};
        for (const auto& twin : twins) {
            // Only an exact pair is mirrored, and only from right to left: code 10 with hint 11
            // becomes 11, but code 10 with hint 13, or code 11 with hint 10, stays as it is.
            if (code == twin[0] && hint == twin[1]) {
                code = twin[1];
                break;
            }
        }
    }

    // An ordinary box may hold an assistant code, and it takes the regular arrangement of the same
    // shape. This comes after the hint step, so a 53 that becomes 10 here is not mirrored by a
    // hint of 11.
    if (!box->IsGroup() && IsAssistantCode(code)) {
        // Only the assistants' group keeps an assistant code.
        switch (code) {
            case kAssistRightColumn:
                code = kCodeOneColumnRight;
                break;
            case kAssistTwoColumns:
                code = kCodeMultiColumnLine6;
                break;
            case kAssistBoxList:
                code = kCodeBoxListCenter;
                break;
            case kAssistLineRight:
                code = kCodeTreeRight;
                break;
            case kAssistLineLeft:
                code = kCodeTreeLeft;
                break;
            case kAssistLineCenter:
                code = kCodeTree;
                break;
            case kAssistSuperiorList:
                code = kCodeBoxListSuperior;
                break;
            // The left column variant, 21, has no case of its own and is served here together with
            // any unknown variant.
            default:
                code = kCodeOneColumnLeft;
                break;
        }
    }
    return code;
}

}  // namespace

// Answers the code alone, before the replacements DecideLayoutMaker makes. An unset code can come
// back unset, and a collapsed or childless box still gets a code although its maker would be the
// empty one. A hint of 0 means there is no sibling group to follow.
int ChooseLayoutCode(IContour* box, const CLayoutMaker* parent, int hint)
{
    int count = 0;
    int assistants = 0;
    box->GetChildCounts(&count, &assistants);
    return ChooseCode(box, parent, hint, LevelOf(box, parent), count);
}

// Tests the cases that override the arrangement first, in a fixed order: free-form, drill-down,
// then nothing to show. Only then is the code chosen and mapped to a class. No maker is created,
// so the decision can be asked for on its own.
CMakerDecision DecideLayoutMaker(IContour* box, const CLayoutMaker* parent,
                                 const CLayoutMaker* owner, int hint)
{
    CMakerDecision d;
    d.level = LevelOf(box, parent);
    int count = 0;
    box->GetChildCounts(&count, &d.assistants);

    // Puts the class and code into d, whose level, assistant count and routing are filled
    // separately, and returns a copy. A code fixed by the class wins over the chosen one, so the
    // code in a decision fits its class.
    auto decide = [&d](EMakerClass c, int chosen) {
        d.makerClass = c;
        const int fixed = FixedCode(c);
        d.code = fixed >= 0 ? fixed : chosen;
        return d;
    };

    // The free-form, drill and empty makers keep a fixed code: the arrangement is read only for
    // a box that arranges children (most boxes of a chart are leaves).
    int routing = 0;
    // A call with an owner skips this test, so the same box can come out as free-form without an
    // owner and as an ordinary arrangement with one. The test stands before the child count, so a
    // free-form box without children is free-form too.
    if (owner == nullptr && box->GetFreeFormRouting(&routing)) {
        d.routing = routing;
        return decide(EMakerClass::kFreeForm, kCodeNotSet);
    }
    // Stands before the empty test, so a drill-down box keeps its drill maker even when it is
    // collapsed or has no children.
    if (box->IsDrillDown()) {
        return decide(EMakerClass::kDrill, kCodeNotSet);
    }
    // The count first: most boxes are leaves, and whether a chart box is collapsed takes a
    // resolve of its position's state.
    if (count == 0 || box->IsCollapsed()) {
        return decide(EMakerClass::kEmpty, kCodeNotSet);
    }
    int code = ChooseCode(box, parent, hint, d.level, count);
    if (!IsAssistantCode(code)) {
        // Boxes in a group, or under co-managers, show a superior list as a centred list. The
        // comparison has to come before the class is chosen, because the superior class would fix
        // the superior code in the decision.
        if (code == kCodeBoxListSuperior &&
            (box->IsGroup() || (parent != nullptr && parent->GetCode() == kCodeCoManagers))) {
            code = kCodeBoxListCenter;
        }
        // Settled before the kind mask is applied, so that the bits of the unset code are not read
        // as an arrangement.
        if (code == kCodeNotSet) {
            code = kCodeTree;
        }
        // Only the kind bits choose the class, but the whole code is passed to decide, so count
        // and placement survive for the classes that read them.
        switch (code & kCodeKindMask) {
            case kCodeTree:
            case kCodeTreeRight:
            case kCodeTreeLeft:
            case kCodeStagger:
            case kCodeStaggerRight:
            case kCodeStaggerLeft:
                return decide(EMakerClass::kVTree, code);
            case kCodeMultiColumnLine6:
            case kCodeMultiColumnLine8:
                return decide(EMakerClass::kMultiColumnLine, code);
            case kCodeMultiColumnTree7:
            case kCodeMultiColumnTree4:
                return decide(EMakerClass::kMultiColumnTree, code);
            case kCodeOneColumnRight:
                return decide(EMakerClass::kOneColumnRight, code);
            case kCodeOneColumnLeft:
                return decide(EMakerClass::kOneColumnLeft, code);
            case kCodeOneColumnRightCenter:
                return decide(EMakerClass::kOneColumnRightCenter, code);
            case kCodeOneColumnLeftCenter:
                return decide(EMakerClass::kOneColumnLeftCenter, code);
            case kCodeOneColumnRightList:
                return decide(EMakerClass::kOneColumnRightList, code);
            case kCodeOneColumnLeftList:
                return decide(EMakerClass::kOneColumnLeftList, code);
            case kCodeBoxListCenter:
                return decide(EMakerClass::kBoxListCenter, code);
            case kCodeBoxListRight:
                return decide(EMakerClass::kBoxListRight, code);
            case kCodeBoxListLeft:
                return decide(EMakerClass::kBoxListLeft, code);
            case kCodeBoxListSuperior:
                return decide(EMakerClass::kBoxListSuperior, code);
            case kCodeCoManagers:
                return decide(EMakerClass::kCoManagers, code);
            case kCodeColumnFamily:
                // The mask removes the count from bit 16 and the placement bits 0x60, which do not
                // overlap 0x16. Code 0x30236, with count 3 and centred placement, gives 0x0216 and
                // so the banding line class.
                switch (code & kFamilyMask) {
                    case kFamilyMultiColumnLine:
                        return decide(EMakerClass::kMultiColumnLine, code);
                    case kFamilyMultiColumnTree:
                        return decide(EMakerClass::kMultiColumnTree, code);
                    case kFamilyBandingLine:
                        return decide(EMakerClass::kBandingLine, code);
                    case kFamilyBandingTree:
                        return decide(EMakerClass::kBandingTree, code);
                    // An unknown member leaves both switches and ends in the plain tree below.
                    default:
                        break;
                }
                break;
            case kCodeOneColumnRightest:
                return decide(EMakerClass::kOneColumnRightest, code);
            case kCodeOneColumnLeftest:
                return decide(EMakerClass::kOneColumnLeftest, code);
            default:
                break;
        }
        // The fallback passes kCodeTree and not the code it could not match; the tree class keeps
        // the code it is given, so the unknown bits would otherwise reach the maker.
        return decide(EMakerClass::kVTree, kCodeTree);
    }
    // Only a group arrives here with an assistant code, because ChooseCode has replaced it for
    // every other box.
    switch (code) {
        case kAssistLeftColumn:
            return decide(EMakerClass::kOneColumnLeftAssist, code);
        case kAssistRightColumn:
            return decide(EMakerClass::kOneColumnRightAssist, code);
        case kAssistTwoColumns:
            return decide(EMakerClass::kTwoColumnAssist, code);
        case kAssistBoxList:
            return decide(EMakerClass::kBoxListAssist, code);
        case kAssistLineRight:
        case kAssistLineLeft:
        case kAssistLineCenter:
            // LineAssistClass may answer a column class, and FixedCode then replaces the line
            // code: 213 under co-managers becomes two columns with code 85.
            return decide(LineAssistClass(code, parent), code);
        // The same rule as for the regular superior list, looked up one step higher: the box here
        // is the assistants' group, so its parent is the manager, and the arrangement the manager
        // stands in belongs to the parent's parent. In a list the decision's code changes from 245
        // to 117.
        case kAssistSuperiorList: {
            const bool inList =
                parent != nullptr && (parent->GetContour()->IsGroup() ||
                                      (parent->GetParent() != nullptr &&
                                       parent->GetParent()->GetCode() == kCodeCoManagers));
            return decide(
                inList ? EMakerClass::kBoxListAssist : EMakerClass::kBoxListSuperiorAssist, code);
        }
        default:
            return decide(EMakerClass::kOneColumnRightAssist, code);
    }
}

// Must agree with the cases of CreateLayoutMaker: a class listed here needs a case there, or its
// boxes would be drawn by the fallback while this function reports the class as built.
bool IsMakerClassBuilt(EMakerClass makerClass)
{
    switch (makerClass) {
        case EMakerClass::kEmpty:
        case EMakerClass::kDrill:
        case EMakerClass::kVTree:
        case EMakerClass::kCoManagers:
        case EMakerClass::kFreeForm:
        case EMakerClass::kMultiColumnLine:
        case EMakerClass::kMultiColumnTree:
        case EMakerClass::kBandingLine:
        case EMakerClass::kBandingTree:
        case EMakerClass::kOneColumnRight:
        case EMakerClass::kOneColumnLeft:
        case EMakerClass::kOneColumnRightCenter:
        case EMakerClass::kOneColumnLeftCenter:
        case EMakerClass::kOneColumnRightList:
        case EMakerClass::kOneColumnLeftList:
        case EMakerClass::kOneColumnRightest:
        case EMakerClass::kOneColumnLeftest:
        case EMakerClass::kBoxListCenter:
        case EMakerClass::kBoxListRight:
        case EMakerClass::kBoxListLeft:
        case EMakerClass::kBoxListSuperior:
        case EMakerClass::kOneColumnLeftAssist:
        case EMakerClass::kOneColumnRightAssist:
        case EMakerClass::kTwoColumnAssist:
        case EMakerClass::kBoxListAssist:
        case EMakerClass::kBoxListSuperiorAssist:
        case EMakerClass::kLineRightAssist:
        case EMakerClass::kLineLeftAssist:
        case EMakerClass::kLineCenterAssist:
            return true;
        default:
            return false;
    }
}

// Decides and builds in one call. The caller owns the returned maker; parent and owner are passed
// on as plain pointers. The parent may be null, but when given it must already know its own level
// and code, since the decision reads them.
std::unique_ptr<CLayoutMaker> CreateLayoutMaker(IContour* box, CLayoutMaker* parent,
                                                CLayoutMaker* owner, int hint)
{
    const CMakerDecision d = DecideLayoutMaker(box, parent, owner, hint);
    std::unique_ptr<CLayoutMaker> maker;
    switch (d.makerClass) {
        case EMakerClass::kEmpty:
            // A box without visible regular children may still have assistants, so their count is
            // handed over with it.
            maker = std::make_unique<CEmptyMaker>(box, d.assistants);
            break;
        case EMakerClass::kDrill:
            maker = std::make_unique<CDrillMaker>(box, true);
            break;
        case EMakerClass::kVTree:
            // Classes that serve several codes receive the decided code here; the
            // single-arrangement classes below are built from the box alone.
            maker = std::make_unique<CVTreeMaker>(box, d.code);
            break;
        case EMakerClass::kCoManagers:
            maker = std::make_unique<CVTreeCoManMaker>(box);
            break;
        case EMakerClass::kFreeForm:
            // The routing was read during the decision and is meaningful for this class only.
            maker = std::make_unique<CFreeFormMaker>(box, d.routing);
            break;
        case EMakerClass::kMultiColumnLine:
            maker = std::make_unique<CMultiColumnLineMaker>(box, d.code);
            break;
        case EMakerClass::kMultiColumnTree:
            maker = std::make_unique<CMultiColumnTreeMaker>(box, d.code);
            break;
        case EMakerClass::kBandingLine:
            maker = std::make_unique<CBandingLineMaker>(box, d.code);
            break;
        case EMakerClass::kBandingTree:
            maker = std::make_unique<CBandingTreeMaker>(box, d.code);
            break;
        case EMakerClass::kOneColumnRight:
            maker = std::make_unique<COneColumnRightMaker>(box);
            break;
        case EMakerClass::kOneColumnLeft:
            maker = std::make_unique<COneColumnLeftMaker>(box);
            break;
        case EMakerClass::kOneColumnRightCenter:
            maker = std::make_unique<COneColumnRightCenterMaker>(box);
            break;
        case EMakerClass::kOneColumnLeftCenter:
            maker = std::make_unique<COneColumnLeftCenterMaker>(box);
            break;
        case EMakerClass::kOneColumnRightList:
            maker = std::make_unique<COneColumnRightListMaker>(box);
            break;
        case EMakerClass::kOneColumnLeftList:
            maker = std::make_unique<COneColumnLeftListMaker>(box);
            break;
        case EMakerClass::kOneColumnRightest:
            maker = std::make_unique<COneColumnRightestMaker>(box);
            break;
        case EMakerClass::kOneColumnLeftest:
            maker = std::make_unique<COneColumnLeftestMaker>(box);
            break;
        case EMakerClass::kBoxListCenter:
            maker = std::make_unique<CBoxListCenterMaker>(box);
            break;
        case EMakerClass::kBoxListRight:
            maker = std::make_unique<CBoxListRightMaker>(box);
            break;
        case EMakerClass::kBoxListLeft:
            maker = std::make_unique<CBoxListLeftMaker>(box);
            break;
        case EMakerClass::kBoxListSuperior:
            maker = std::make_unique<CBoxListSuperiorMaker>(box);
            break;
        case EMakerClass::kOneColumnLeftAssist:
            maker = std::make_unique<COneColumnLeftAssistMaker>(box);
            break;
        case EMakerClass::kOneColumnRightAssist:
            maker = std::make_unique<COneColumnRightAssistMaker>(box);
            break;
        case EMakerClass::kTwoColumnAssist:
            maker = std::make_unique<CTwoColumnAssistMaker>(box);
            break;
        case EMakerClass::kBoxListAssist:
            maker = std::make_unique<CBoxListAssistMaker>(box);
            break;
        case EMakerClass::kBoxListSuperiorAssist:
            maker = std::make_unique<CBoxListSuperiorAssistMaker>(box);
            break;
        case EMakerClass::kLineRightAssist:
            maker = std::make_unique<CLineRightAssistMaker>(box);
            break;
        case EMakerClass::kLineLeftAssist:
            maker = std::make_unique<CLineLeftAssistMaker>(box);
            break;
        case EMakerClass::kLineCenterAssist:
            maker = std::make_unique<CLineCenterAssistMaker>(box);
            break;
        default: {
            // Arrangements this build does not have yet show as the plain tree, so that the chart
            // still shows every box; a branch with nothing to arrange stays empty.
            int count = 0;
            int assistants = 0;
            // The decision keeps the assistant count but not the count of regular children, so
            // both are read again here.
            box->GetChildCounts(&count, &assistants);
            if (box->IsCollapsed() || count == 0) {
                maker = std::make_unique<CEmptyMaker>(box, assistants);
            } else {
                maker = std::make_unique<CVTreeMaker>(box, kCodeTree);
            }
            break;
        }
    }
    // The constructors receive neither parent nor owner nor level, so the relations are set here,
    // for the fallback makers as well. The level comes from the same decision as the class, which
    // keeps the two consistent.
    maker->SetRelations(parent, owner, d.level);
    return maker;
}

}  // namespace nsLayout
