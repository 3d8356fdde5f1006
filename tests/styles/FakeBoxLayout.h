/*
 * Stub answers to the box layout interface, so that a fake overrides just the calls its test is
 * about. Nothing is stored: setters drop their argument, and a value that was set can't be read
 * back through the matching getter.
 */
#pragma once

#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "styles/IL6BoxLayout.h"

namespace qvtest {

// The node operations of a box content layout, answering "nothing" each: fakes of layouts
// derive from it with a counting base (CObj, a data object) and override what they show.
class CFakeLayoutOps : public ywxl6::ILSBoxLayout {
public:
    int32_t GetInfoKind() override { return 2; }
    bool IsEmpty() override { return false; }
    bool IsEditable() override { return false; }
    // Identity, not content: two fakes built alike still compare unequal, and null is unequal too.
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
    bool AssignFrom(ywxl6::ILSInfo*) override { return false; }
    bool GetStyle(ywx::CStyle&) override { return false; }
    bool SetStyle(const ywx::CStyle&) override { return false; }
    ywxl6::ILSInfo* GetParent() override { return nullptr; }
    int32_t GetItemKind() override { return -4; }
    int32_t GetFieldDef(ywx::XPtr<ywx::XChFieldDef>* out) override
    {
        // The out pointer goes through XQueryFail before the -1, so the failure path deals with it
        // as well as the return value.
        ywx::XQueryFail(out);
        return -1;
    }
    int32_t GetProfile(ywx::XPtr<ywx::XObj>* out) override
    {
        ywx::XQueryFail(out);
        return -1;
    }
    // The style is left as the caller made it, so a caller must initialise it before asking. The
    // same holds for the other getters here with an empty body.
    void GetPictureShadow(ywx::CShadowStyle&) override {}
    void SetPictureShadow(const ywx::CShadowStyle&) override {}
    void GetImageStyle(ywx::CQvImageStyle&) override {}
    void SetImageStyle(const ywx::CQvImageStyle&) override {}
    void GetBorder(int32_t, ywx::CBoxStyle&) override {}
    void SetBorder(int32_t, const ywx::CBoxStyle&) override {}
    bool GetBackground(ywx::CBackgroundValue&) override { return false; }
    void SetBackground(const ywx::CBackgroundValue&) override {}
    void GetBoxShadow(ywx::CShadowStyle&) override {}
    void SetBoxShadow(const ywx::CShadowStyle&) override {}
    int32_t GetIndexInCell() override { return -1; }
    bool RemoveFromCell() override { return false; }
    void GetDisplayText(ywx::XVariant& out) override { out.Clear(); }
};

}  // namespace qvtest
