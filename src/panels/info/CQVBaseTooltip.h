#pragma once

#include <cstdint>

#include "core/CProject.h"
#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "model/XChPosition.h"
#include "panels/info/IXToolTipRender.h"
#include "scene/CHitTestInfo.h"

namespace ywx {

class CQVBox;
class CQVComment;
class CQVSelection;
class CQVChart;
class CQVElement;
class CQVView;

// What every chart tooltip shares: the box under the mouse and what inside it is hovered, the
// anchor, and whether the tooltip is still worth showing where the cursor now is. It hears of
// the project's changes so that it follows the rebuilt scene.
class CQVBaseTooltip : public IXToolTipRender, public INotifyElement {
public:
    enum EKind : int32_t {
        kKindProfile = 1,
        kKindComment = 2,
    };
    // The box part that is the comment marker.
    static constexpr int kCommentMarkerPart = 25;
    // A comment drawing's state bits: hidden, and shown as a tooltip while comments are off.
    static constexpr uint32_t kCommentHidden = 0x100;
    static constexpr uint32_t kCommentPopup = 0x200;

    explicit CQVBaseTooltip(int32_t kind);
    ~CQVBaseTooltip() override;

    int32_t GetKind() const { return m_kind; }

    // IXToolTipRender
    void Measure(QSize& out, const QSize* maximum) override;
    void Paint(QPainter& painter, const QRect& rect) override;
    bool HasContent() override;
    bool Activate(QWidget* window) override;
    void OnHide() override;
    bool IsShown() override { return m_shown; }
    void SetAnchor(const QPoint& point) override { m_anchor = point; }
    void GetAnchor(QPoint& out) override { out = m_anchor; }
    bool HasAnchor() override { return m_anchor != QPoint(-1, -1); }
    void GetAnchorOffset(QPoint& out, const QRect& windowRect) override;

    CQVChart* GetChart() const { return m_chart; }
    void SetChart(CQVChart* chart) { m_chart = chart; }
    // Joins the sinks of the project's application.
    virtual void SetProject(CProject* project);
    CProject* GetProject() const { return m_project.Get(); }
    XChPosition* GetPosition() const { return m_position.Get(); }
    // The box; its position comes with it.
    virtual void SetElement(CQVElement* element);
    CQVElement* GetElement() const { return m_element; }
    // What inside the box is hovered: a field by its field id, anything else by its own id.
    void SetHitElement(CQVElement* element);
    // The hovered element of the present scene; null when it is gone.
    CQVElement* GetHitElement() const;
    int32_t GetHitFieldId() const { return m_hitFieldId; }
    int32_t GetHitElementId() const { return m_hitElementId; }
    void SetOwner(IXToolTipOwner* owner) { m_owner = owner; }
    IXToolTipOwner* GetOwner() const { return m_owner; }
    QWidget* GetWindow() const { return m_window; }

    // Whether a comment may show as a tooltip: not the one open in the view (selected and
    // edited there), not hidden, a popup one unless the project lets every comment pop up, and
    // with text.
    static bool IsCommentOffered(CQVComment& comment, CQVSelection* selection,
                                 CQVElement* openElement);

    // INotifyElement
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj* project) override;
    void OnProjectClosing(XObj* project) override;

protected:
    // The box of the scene under the screen point, with the hit record of the box; null when
    // the cursor is on no box.
    CQVBox* BoxUnderCursor(CQVView& view, int& part, CElHitTestInfo*& record,
                           CHitTestInfo& hit) const;
    // The view of the project's application that shows a scene; null when there is none.
    CQVView* ActiveView() const;
    // The comment of the box that may show as a tooltip; null when none may.
    static CQVElement* OfferedComment(CQVView& view, CQVBox& box);
    void HideWindow();

    bool m_shown = false;

private:
    int32_t m_kind;
    XPtr<CProject> m_project;
    QPoint m_anchor{-1, -1};
    CQVChart* m_chart = nullptr;
    CQVElement* m_element = nullptr;
    XPtr<XChPosition> m_position;
    int32_t m_hitFieldId = -1;
    int32_t m_hitElementId = -1;
    IXToolTipOwner* m_owner = nullptr;
    QWidget* m_window = nullptr;
};

}  // namespace ywx
