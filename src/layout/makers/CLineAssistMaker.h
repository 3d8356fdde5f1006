#pragma once

#include "layout/makers/CLayoutMaker.h"

namespace nsLayout {

// Assistants standing beside their owner's box on its own level, joined to its sides by
// horizontal lines. The maker is the companion of the owner's maker (its parent) and does its
// work inside the owner's passes; its subclasses say which assistants stand on the left.
class CLineAssistMaker : public CLayoutMaker {
public:
    using CLayoutMaker::CLayoutMaker;

    virtual bool IsLeftAssistant(int index) const = 0;

    bool IsCompanion() const override { return true; }
    void Arrange() override;
    void ArrangeAsCompanion(ywx::CLayoutInfo* info) override;
    void Connect() override;
    void ConnectAsCompanion() override;
    void OnAttachFromTop(LUnit d) override;
    void OnAttachFromBottom(LUnit d) override;
    void OnExtendStem(LUnit depth, LUnit delta) override;

    // The first assistant standing right of the owner.
    int SplitIndex() const;
};

class CLineRightAssistMaker : public CLineAssistMaker {
public:
    explicit CLineRightAssistMaker(IContour* box) : CLineAssistMaker(box, 149) {}
    bool IsLeftAssistant(int) const override { return false; }
};

class CLineLeftAssistMaker : public CLineAssistMaker {
public:
    explicit CLineLeftAssistMaker(IContour* box) : CLineAssistMaker(box, 181) {}
    bool IsLeftAssistant(int) const override { return true; }
};

// The first half (the larger half of an odd count) on the left, the rest on the right.
class CLineCenterAssistMaker : public CLineAssistMaker {
public:
    explicit CLineCenterAssistMaker(IContour* box) : CLineAssistMaker(box, 213) {}
    bool IsLeftAssistant(int index) const override
    {
        return index < (int(m_children.size()) + 1) / 2;
    }
};

}  // namespace nsLayout
