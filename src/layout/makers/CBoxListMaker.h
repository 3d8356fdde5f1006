#pragma once

#include "layout/makers/COneColumnMaker.h"

namespace nsLayout {

// A box list: the children in one column inside a frame drawn around them, the frame (not each
// child) connected to the box. The column is the one-column arrangement with its own path; the
// children's contours collapse into the frame rectangle, which the box learns as its outer
// rectangle. m_indent holds the frame's width once arranged.
class CBoxListMaker : public COneColumnMaker {
public:
    using COneColumnMaker::COneColumnMaker;

    void PlaceLeftToRight() override;
    void PlaceRightToLeft() override;
    bool AnnotateContour() override;
    void ReadSpacing() override;
    void Arrange() override { ArrangeList(); }
    void Connect() override { ConnectList(); }
    void GetExtraRect(ywx::CDRect* out) const override;
    int HasExtraRect() const override { return m_children.empty() ? 0 : 2; }
    void AddChildPath(CLayoutMaker* child, LUnit* y) override;
    bool SkipsLastSubtree() const override { return false; }
    bool LinksChildren() const override { return false; }

    LUnit GetListHeight() const { return m_listHeight; }

protected:
    // The column, then the frame around it and the room of the connector into it.
    void ArrangeList();
    // The connector into the frame: a drop into its top, or into its side at half its height.
    void ConnectList();
    // The frame thickness of the box's own frame (group false) or of the list frame.
    LUnit FrameThickness(const IContour* box, bool group) const;
    // Widens the box of head to the width of wide (a branch head standing over a list): the box
    // re-measures, its rectangles are read again and placed at wide's left edge and its old top.
    // Answers how much shorter the box has become.
    static LUnit WidenHead(CLayoutMaker* head, const CRect& wide);

    LUnit m_listHeight = 0;
    LUnit m_listLeft = 0;
    LUnit m_listGap = 0;
    // The frame's top below the stem point, which moves with the branch.
    LUnit m_listTop = 0;
};

class CBoxListCenterMaker : public CBoxListMaker {
public:
    explicit CBoxListCenterMaker(IContour* box) : CBoxListMaker(box, 16) {}
    bool IsCentred() const override { return true; }
    bool IsLeftColumn() const override { return false; }
};

class CBoxListRightMaker : public CBoxListMaker {
public:
    explicit CBoxListRightMaker(IContour* box) : CBoxListMaker(box, 17) {}
    bool IsCentred() const override { return false; }
    bool IsLeftColumn() const override { return false; }
};

class CBoxListLeftMaker : public CBoxListMaker {
public:
    explicit CBoxListLeftMaker(IContour* box) : CBoxListMaker(box, 18) {}
    bool IsCentred() const override { return false; }
    bool IsLeftColumn() const override { return true; }
};

// The superior box: the box itself heads the list, widened to the frame, and a rule separates
// it from the listed children.
class CBoxListSuperiorMaker : public CBoxListMaker {
public:
    explicit CBoxListSuperiorMaker(IContour* box) : CBoxListMaker(box, 19) { ++m_rootInList; }

    bool IsCentred() const override { return true; }
    bool IsLeftColumn() const override { return false; }
    int HasExtraRect() const override { return m_children.empty() && !m_pCompanion ? 0 : 3; }
    void ReadSpacing() override;
    void Arrange() override;
    void GetExtraRect(ywx::CDRect* out) const override;
    void Connect() override;

    // The last arrange step, once the companion (if any) has put its block under the box: the
    // frame around head and list, and the head widened to it.
    void FinishArrange();
};

// The assistants of a box as a box list right under it.
class CBoxListAssistMaker : public CBoxListMaker {
public:
    explicit CBoxListAssistMaker(IContour* box, int code = 117) : CBoxListMaker(box, code) {}

    bool IsCompanion() const override { return true; }
    bool IsCentred() const override { return true; }
    bool IsLeftColumn() const override { return false; }
    void ReadSpacing() override;
    void Arrange() override {}
    void ArrangeAsCompanion(ywx::CLayoutInfo* info) override;
    void Connect() override;
    void ConnectAsCompanion() override;
};

// The assistants listed under their owner's box, the owner heading the list like a superior box.
class CBoxListSuperiorAssistMaker : public CBoxListAssistMaker {
public:
    explicit CBoxListSuperiorAssistMaker(IContour* box) : CBoxListAssistMaker(box, 245) {}

    void OnTreeBuilt() override;
    int HasExtraRect() const override;
    void GetExtraRect(ywx::CDRect* out) const override;
    void ArrangeAsCompanion(ywx::CLayoutInfo* info) override;
    void Connect() override;
    void ConnectAsCompanion() override;

private:
    LUnit m_movedStem = 0;
};

}  // namespace nsLayout
