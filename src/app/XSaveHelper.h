#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "core/XSaveChoice.h"
#include "storage/SaveServices.h"

namespace ywx {

class CQVSelection;
class CQVView;
class CQuorvinDocBase;
class CSelection;

// What a document's save asks the storage layer to write, and its answers to the writer's
// questions: the project, or the chart, sub-chart or selection of the view that started the
// Save As, with the document's save flags as the options. It lives on the stack of the save.
class XSaveHelper final : public CAutoObj, public XSaveChoice {
public:
    // The saving view's selection as the copy of a selection reads it, drawings with their
    // stored geometry.
    class CSelection final : public CAutoObj, public XSelection {
    public:
        explicit CSelection(CQVView* view);
        ~CSelection() override;
        bool HasView() const { return m_view != nullptr; }

        XObj* GetRootSubChart() override;
        void GetSelectedObjects(XPtr<XIterator>& out) override;
        int32_t GetDrawingFlags(XObj* object, bool isLabel) override;
        void GetDrawingRect(SDrawingRect& out, XObj* object, bool isLabel) override;
        bool CanCopy(XObj* object) override;

    private:
        CQVView* m_view;
        XPtr<ywx::CSelection> m_selection;
    };

    explicit XSaveHelper(CQuorvinDocBase* document);
    ~XSaveHelper() override;

    // The writer's issues: a warning first, then each issue answered until one answer is
    // false; true when all were answered true.
    bool ConfirmLosses(XIterator* problems) override;
    // By the document's save scope: the project, the shown chart, the shown sub-chart or the
    // selection; null when that piece is missing.
    XObj* GetSaveObject() override;
    int32_t GetCopyMode() override { return 0; }
    bool GetObjectsOfType(int32_t typeCode, XPtr<XIterator>* out) override;
    bool GetExtraObjects(XPtr<XIterator>* out) override;
    // The document's save flags; false when there are none.
    bool GetSaveOptions(uint32_t* out) override;
    bool AcceptCopy(XObj* /*project*/) override { return true; }

private:
    CQuorvinDocBase* m_document;
    CSelection m_selection;
};

}  // namespace ywx
