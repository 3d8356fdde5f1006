#pragma once

#include "ui/toolbars/IToolFiller.h"

class QMenu;

namespace nmQVUI::DataFilling {

// A minimal counted object: the count starts at 0 and the last Release deletes the object.
// User-interface thread only, so the count is plain.
class CUnkSimpleImpl {
public:
    virtual ~CUnkSimpleImpl() = default;
    int AddRef() { return ++m_refs; }
    int Release()
    {
        const int refs = --m_refs;
        if (refs == 0) {
            delete this;
        }
        return refs;
    }

private:
    int m_refs = 0;
};

// Fills a toolbar when it is made and brings it up to date later.
class CItemInit : public CUnkSimpleImpl {
public:
    virtual void InitBar(ToolBar::CQVExtToolBar* bar) = 0;
    virtual void UpdateBar(ToolBar::CQVExtToolBar* bar) = 0;
};

// Gives a bar the buttons, visibility and dock bar of its kind.
class CToolBarInit : public CItemInit {
public:
    CToolBarInit(int kind, const IUIToolButtonInfo* info) : m_kind(kind), m_info(info) {}

    void InitBar(ToolBar::CQVExtToolBar* bar) override;
    void UpdateBar(ToolBar::CQVExtToolBar* /*bar*/) override {}
    int GetKind() const { return m_kind; }
    const IUIToolButtonInfo* GetButtonInfo() const { return m_info; }

    // A new menu, owned by the caller: one popup "ToolBarInit_Dummy" holding command 10 of the
    // same text.
    static QMenu* BuildDummyMenu();
    static constexpr int kDummyCommandId = 10;

protected:
    QString ProfileName() const;

private:
    int m_kind;
    const IUIToolButtonInfo* m_info;
};

// The Zoom bar: the zoom and level commands become combo boxes.
class CInitZoomToolbar : public CToolBarInit {
public:
    static constexpr int kZoomCombo = 32782;
    static constexpr int kLevelCombo = 32785;
    static constexpr int kZoomWidth = 70;
    static constexpr int kLevelWidth = 80;

    using CToolBarInit::CToolBarInit;
    void InitBar(ToolBar::CQVExtToolBar* bar) override;
};

// The Groups bar: the groups command becomes a combo box.
class CInitGroupsToolbar : public CToolBarInit {
public:
    static constexpr int kGroupsCombo = 32800;
    static constexpr int kGroupsWidth = 100;

    using CToolBarInit::CToolBarInit;
    void InitBar(ToolBar::CQVExtToolBar* bar) override;
};

}  // namespace nmQVUI::DataFilling
