#pragma once

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

// Children stacked in one column beside a vertical path: the path leaves the box downwards and a
// short side drop leads from it into every child at the child's anchor height. The subclasses
// only say where the column stands (centred under the box, left or right of the path) and
// whether the stem runs along the box edge.
class COneColumnMaker : public CLayoutMaker {
public:
    COneColumnMaker(IContour* box, int code) : CLayoutMaker(box, code) {}

    void OnTreeBuilt() override;
    void Arrange() override { ArrangeColumn(); }
    void Connect() override { ConnectColumn(); }

    // Builds the path down to one child into the lower contour; y is the previous child's top
    // on entry and the child's top on return.
    virtual void AddChildPath(CLayoutMaker* child, LUnit* y);
    // Whether the last child's subtree stays out of the indent.
    virtual bool SkipsLastSubtree() const { return true; }
    virtual bool IsCentred() const = 0;
    // The children stand left of the path.
    virtual bool IsLeftColumn() const = 0;
    // The stem runs just inside the box edge.
    virtual bool IsAtEdge() const { return false; }

    LUnit GetIndent() const { return m_indent; }

protected:
    // The column arrangement every maker of the family shares.
    void ArrangeColumn();
    // The path, the side drops and the stem of the column.
    void ConnectColumn();
    // Where the path of a centred column runs.
    LUnit PathX() const;
    // The room the path leaves above a child: below the box for the first child, else below
    // the child before; a marked child keeps room for its drill mark either way.
    LUnit GapAbove(const CLayoutMaker* child) const;

    LUnit m_indent = 0;
};

class COneColumnRightMaker : public COneColumnMaker {
public:
    explicit COneColumnRightMaker(IContour* box) : COneColumnMaker(box, 10) {}
    bool IsCentred() const override { return false; }
    bool IsLeftColumn() const override { return false; }
};

class COneColumnLeftMaker : public COneColumnMaker {
public:
    explicit COneColumnLeftMaker(IContour* box) : COneColumnMaker(box, 11) {}
    bool IsCentred() const override { return false; }
    bool IsLeftColumn() const override { return true; }
};

class COneColumnRightCenterMaker : public COneColumnMaker {
public:
    explicit COneColumnRightCenterMaker(IContour* box) : COneColumnMaker(box, 12) {}
    bool IsCentred() const override { return true; }
    bool IsLeftColumn() const override { return false; }
};

class COneColumnLeftCenterMaker : public COneColumnMaker {
public:
    explicit COneColumnLeftCenterMaker(IContour* box) : COneColumnMaker(box, 13) {}
    bool IsCentred() const override { return true; }
    bool IsLeftColumn() const override { return true; }
};

class COneColumnRightestMaker : public COneColumnMaker {
public:
    explicit COneColumnRightestMaker(IContour* box) : COneColumnMaker(box, 23) {}
    bool IsCentred() const override { return false; }
    bool IsLeftColumn() const override { return false; }
    bool IsAtEdge() const override { return true; }
};

class COneColumnLeftestMaker : public COneColumnMaker {
public:
    explicit COneColumnLeftestMaker(IContour* box) : COneColumnMaker(box, 24) {}
    bool IsCentred() const override { return false; }
    bool IsLeftColumn() const override { return true; }
    bool IsAtEdge() const override { return true; }
};

// A list: the children hang on the side of the branch, attached at their first or last text
// line; the boxes take their place from the layout.
class COneColumnListMaker : public COneColumnMaker {
public:
    using COneColumnMaker::COneColumnMaker;

    void ReadSpacing() override;
    bool AnnotateContour() override;
    void Arrange() override;
    // Reading the spacing moves the children's anchors, which their arrangement reads.
    bool LetsChildArrangeEarly(const CLayoutMaker& /*child*/) const override { return false; }
    bool LinksChildren() const override { return false; }
    bool FlagsChildren() const override { return false; }
    bool IsCentred() const override { return false; }
};

class COneColumnRightListMaker : public COneColumnListMaker {
public:
    explicit COneColumnRightListMaker(IContour* box) : COneColumnListMaker(box, 14) {}
    bool IsLeftColumn() const override { return false; }
    bool IsRightSideBranch() const override { return true; }
};

class COneColumnLeftListMaker : public COneColumnListMaker {
public:
    explicit COneColumnLeftListMaker(IContour* box) : COneColumnListMaker(box, 15) {}
    bool IsLeftColumn() const override { return true; }
    bool IsLeftSideBranch() const override { return true; }
};

// The assistants of a box in one column right under it, above the box's other children. The
// maker is the companion of the box's own maker (its owner, the parent maker) and does its work
// inside the owner's passes.
class COneColumnAssistMaker : public COneColumnMaker {
public:
    using COneColumnMaker::COneColumnMaker;

    bool IsCompanion() const override { return true; }
    bool SkipsLastSubtree() const override { return false; }
    bool IsCentred() const override { return false; }
    void ReadSpacing() override;
    void Arrange() override {}
    void ArrangeAsCompanion(ywx::CLayoutInfo* info) override;
    void Connect() override;
    void ConnectAsCompanion() override;
};

class COneColumnLeftAssistMaker : public COneColumnAssistMaker {
public:
    explicit COneColumnLeftAssistMaker(IContour* box) : COneColumnAssistMaker(box, 21) {}
    bool IsLeftColumn() const override { return true; }
    int GetCompanionSide() const override { return 4; }
};

class COneColumnRightAssistMaker : public COneColumnAssistMaker {
public:
    explicit COneColumnRightAssistMaker(IContour* box) : COneColumnAssistMaker(box, 53) {}
    bool IsLeftColumn() const override { return false; }
    int GetCompanionSide() const override { return 2; }
};

// Steps that the companions hanging their assistants under the owner's box share.
// Moves the arranged block of the companion under its owner's box, hanging from the owner's
// centre line.
void MoveUnderOwner(CLayoutMaker& companion);
// MoveUnderOwner, then makes room for the block between the owner's box and its children.
void HangUnderOwner(CLayoutMaker& companion);
// Called by a companion once it has arranged its block under its owner: an owner whose own
// arrangement depends on the block (the superior box list) finishes it then.
void FinishOwnerAfterCompanion(CLayoutMaker* owner);
// Around the owner's connect step: the owner's line starts below the assistants (at
// ownerBottomY) while the companion keeps the owner's line mode and bottom point, which it gives
// back before it connects the assistants.
void SuspendOwnerLine(CLayoutMaker& companion, double ownerBottomY);
void ResumeOwnerLine(CLayoutMaker& companion);
// The end of the companion's connect step: the assistants' line becomes the owner's.
void HandLineToOwner(CLayoutMaker& companion, bool clearFlag);

}  // namespace nsLayout
