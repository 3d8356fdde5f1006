#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace ywx {

class CQVEditValidator;

// What the empty-field placeholder asks of the field editor that shows it.
class IFieldPlaceholderHost {
public:
    // The editor's input validator, or null.
    virtual CQVEditValidator* GetValidator() = 0;
    // Whether the editor shows the placeholder rather than its real edit.
    virtual bool IsPlaceholderShown() = 0;
    // The editor's context menu at a screen position.
    virtual void ShowContextMenu(const QPoint& globalPos) = 0;
    // The size the control asks for, in its own coordinates.
    virtual void OnRequestResize(const QRect& requested, QWidget* control) = 0;

protected:
    ~IFieldPlaceholderHost() = default;
};

}  // namespace ywx
