#pragma once

#include <QRect>
#include <functional>
#include <memory>

#include "core/XPtr.h"

class QWidget;

namespace ywx {

class CExpression;
class IExpressionCtrlOwner;
class XObj;

// The criteria editor of the Search panel as the panel uses it: one condition row in standard
// mode, four rows with Match Case and Match Whole Word in advanced mode. The expression
// editor provides it through SetSearchCriteriaCtrlFactory.
class ISearchCriteriaCtrl {
public:
    virtual ~ISearchCriteriaCtrl() = default;

    virtual QWidget* GetWidget() = 0;
    // The criteria the rows make; false when they make none that are valid (strict also
    // reports why). Standard mode answers criteria without Match Case and Match Whole Word.
    virtual bool GetCriteria(XPtr<CExpression>& out, bool strict) = 0;
    // Shows the criteria; criteria the control cannot show are dropped.
    virtual void SetCriteria(CExpression* criteria) = 0;
    virtual void SetProject(XObj* project) = 0;
    // Every row's boxes back to their first item.
    virtual void ClearRows() = 0;
    virtual void EnableControls() = 0;
    virtual void RefreshRow(int row) = 0;
    virtual bool ContainsWindow(const QWidget* window) const = 0;
    // Tab targets: the first row's field box, and the control's last input (the standard
    // control's last enabled field, the advanced control's Match Whole Word box).
    virtual QWidget* GetFirstFieldBox() = 0;
    virtual QWidget* GetLastInput() = 0;
    // The window whose search Enter runs and whose frame Tab moves to; null for none.
    virtual void SetOwner(IExpressionCtrlOwner* /*owner*/) {}
};

// Makes a criteria control for the project in the rectangle of the parent; advanced gives the
// four-row form. Null when it cannot be made.
using SearchCriteriaCtrlFactory = std::function<std::unique_ptr<ISearchCriteriaCtrl>(
    XObj* project, bool advanced, QWidget* parent, const QRect& rect)>;

// Registered once at start-up by the expression editor; an empty factory removes it. Without
// one the Search panel has no criteria controls and searches nothing.
void SetSearchCriteriaCtrlFactory(SearchCriteriaCtrlFactory factory);
const SearchCriteriaCtrlFactory& GetSearchCriteriaCtrlFactory();

}  // namespace ywx
