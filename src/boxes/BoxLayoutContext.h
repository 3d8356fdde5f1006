#pragma once

#include "boxes/content/IElementLayoutContext.h"
#include "layout/ILayoutInfo.h"

namespace ywx {

// The layout request of a measuring pass as the content elements see it. It holds the request
// for the time of one arrangement and forwards to it.
class CBoxLayoutContext final : public IElementLayoutContext {
public:
    explicit CBoxLayoutContext(ILayoutInfo* info) : m_info(info) {}
    virtual ~CBoxLayoutContext() = default;

    ILayoutInfo* GetInfo() const { return m_info; }

    // Placeholders for empty fields are a reserved switch of the request; a limit on their
    // length comes with the extended fields.
    bool GetFlagA() const override { return m_info && m_info->IsReservedFlag(); }
    bool GetFlagB() const override { return m_info && m_info->UsesExtendedFields(); }
    const CQVElement* GetOwner() const override
    {
        return m_info ? m_info->GetRequester() : nullptr;
    }
    CDRect GetArea() const override
    {
        CDRect r;
        if (m_info) {
            m_info->GetTargetRect(r);
        }
        return r;
    }
    int GetMode() const override { return m_info ? m_info->GetMeasurePass() : 0; }
    void SetMode(int mode) override
    {
        if (m_info) {
            m_info->SetMeasurePass(mode);
        }
    }
    // The nested arrangements of record boxes reuse content: 0 stops the rebuild.
    void SetSecondPass(int value) override
    {
        if (m_info) {
            m_info->SetRebuildContent(value != 0);
        }
    }
    void SetValue80(ywxl6::ILSBoxLayout* layout) override
    {
        if (m_info) {
            m_info->SetRecordContext(layout);
        }
    }

private:
    ILayoutInfo* m_info;
};

}  // namespace ywx
