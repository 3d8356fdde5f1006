/*
 * Supplies the default behaviour of an in-place editor: where it lies, how its control is shown
 * and torn down, and how a changed text shadow reaches the site. Both constructors read the
 * element's chart rectangle, and the one with a view also derives the device rectangle that
 * PlaceCaret later subtracts from the click point. SetShadow merges masked fields into m_shadow
 * and raises m_shadowChanged, without which Commit hands nothing over. A method that needs the
 * control, element, view or site does nothing while that pointer is null.
 */
#include "view/CQVEditor.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include "scene/CQVElement.h"
#include "styles/CShadowStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "view/CQVView.h"
#include "view/EditValidators.h"
#include "view/IEditorSite.h"

namespace ywx {

namespace {

int DeviceCoordinate(double value)
{
    // The cast cuts off the fraction, so adding 0.5 first rounds a non-negative value to the
    // nearest pixel: 10.4 gives 10 and 10.5 gives 11.
    return static_cast<int>(value + 0.5);
}

// Sends a left press and release at the point to the control (its viewport for a scroll area).
void SendClick(QWidget* control, const QPoint& point)
{
    QWidget* target = control;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(control)) {
        // A scroll area gets its mouse events through the viewport, so the click is sent there and
        // the global position is mapped from there too.
        target = area->viewport();
    }
    const QPointF local(point);
    const QPointF global(target->mapToGlobal(point));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // The held buttons are those after the event, hence NoButton for a release of the only button
    // pressed.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

}  // namespace

RECT ChartRectToDeviceRect(CQVView* view, const CDRect& chartRect)
{
    CDRect device = chartRect;
    if (view != nullptr) {
        view->ChartRectToDevice(device);
    }
    return RECT{DeviceCoordinate(device.left), DeviceCoordinate(device.top),
                DeviceCoordinate(device.right), DeviceCoordinate(device.bottom)};
}

CDRect CQVEditor::EditRectOf(CQVElement* element)
{
    CDRect rect;
    // GetRect is the fallback for an element without an edit rectangle; a null element leaves the
    // rectangle as constructed.
    if (element != nullptr && !element->GetEditRect(rect)) {
        element->GetRect(rect);
    }
    return rect;
}

CQVEditor::CQVEditor(CQVElement* element, CQVView* view) : m_element(element), m_view(view)
{
    m_chartRect = EditRectOf(element);
    m_deviceRect = ChartRectToDeviceRect(view, m_chartRect);
}

CQVEditor::CQVEditor(CQVElement* element, const QString& text, const RECT& deviceRect)
    : m_element(element), m_view(nullptr), m_text(text), m_deviceRect(deviceRect)
{
    m_chartRect = EditRectOf(element);
}

CQVEditor::~CQVEditor()
{
    // Virtual calls in a destructor do not reach a derived override, so a derived class with
    // teardown of its own must run it in its own destructor.
    CQVEditor::DestroyControl();
}

QWidget* CQVEditor::Create(QWidget* /*parent*/, bool /*fullSetup*/)
{
    return nullptr;
}

QWidget* CQVEditor::Recreate()
{
    return nullptr;
}

void CQVEditor::Hide()
{
    if (m_control != nullptr) {
        m_control->hide();
    }
}

void CQVEditor::Show()
{
    if (m_control != nullptr) {
        m_control->show();
    }
}

void CQVEditor::DestroyControl()
{
    // The validator refers to the control: it goes first.
    m_validator.reset();
    delete m_control;
    m_control = nullptr;
}

bool CQVEditor::Commit()
{
    return CommitShadow();
}

bool CQVEditor::CommitShadow()
{
    // The mask alone does not show a change: a derived constructor may fill m_shadow with the
    // element's present shadow, mask included. Only SetShadow raises m_shadowChanged.
    if (!m_shadowChanged || m_shadow.mask == 0 || m_element == nullptr || m_site == nullptr) {
        return false;
    }
    XPtr<XProperty> property;
    CShadowStyle* record = nullptr;
    if (CreateProperty(&property, kPropTextShadow)) {
        record = RecordOf<CShadowStyle>(property.Get());
    }
    if (record == nullptr) {
        return false;
    }
    record->mask = CShadowStyle::kAllFieldsMask;
    if (!GetShadow(*record)) {
        return false;
    }
    m_site->ApplyProperty(property.Get(), m_element->GetData());
    return true;
}

bool CQVEditor::GetText(QString& out, bool& isRich)
{
    out.clear();
    isRich = false;
    return false;
}

void CQVEditor::SetClickPoint(int caretMode, int x, int y)
{
    m_caretMode = caretMode;
    m_clickX = x;
    m_clickY = y;
}

void CQVEditor::SetShadow(const CShadowStyle& shadow)
{
    const uint32_t bits = shadow.mask;
    if (bits & CShadowStyle::kMaskStyle) {
        m_shadow.style = shadow.style;
    }
    if (bits & CShadowStyle::kMaskOffsetX) {
        m_shadow.offsetX = shadow.offsetX;
    }
    if (bits & CShadowStyle::kMaskOffsetY) {
        m_shadow.offsetY = shadow.offsetY;
    }
    if (bits & CShadowStyle::kMaskDirection) {
        m_shadow.direction = shadow.direction;
    }
    if (bits & CShadowStyle::kMaskShadowColor) {
        m_shadow.shadowColor = shadow.shadowColor;
    }
    if (bits & CShadowStyle::kMaskHiliteColor) {
        m_shadow.hiliteColor = shadow.hiliteColor;
    }
    // Bits add up over calls: one call for the style and a later one for offsetX leave both fields
    // marked.
    m_shadow.mask |= bits & CShadowStyle::kAllFieldsMask;
    m_shadowChanged = true;
    if (m_control != nullptr) {
        m_control->setFocus();
    }
}

bool CQVEditor::GetShadow(CShadowStyle& out) const
{
    if (m_shadow.mask == 0) {
        return false;
    }
    out.CopyFrom(m_shadow);
    out.mask = m_shadow.mask;
    return true;
}

void CQVEditor::SetPendingChar(int code, int keyData)
{
    m_pendingChar = code;
    m_pendingKeyData = keyData;
}

bool CQVEditor::OnKey(uint32_t /*code*/)
{
    return false;
}

void CQVEditor::ScrollIntoView(int x, int y)
{
    if (m_view != nullptr) {
        m_view->EnsurePointVisible(x, y);
    }
}

bool CQVEditor::IsActive() const
{
    // Qt reports a widget as not visible while its parent is hidden, so the editor is inactive
    // then too.
    return m_control != nullptr && m_control->isVisible();
}

void CQVEditor::ShowContextMenu()
{
    if (m_site != nullptr) {
        m_site->ShowContextMenu();
    }
}

void CQVEditor::SetElementSelected(bool selected)
{
    if (m_element != nullptr) {
        m_element->SetSelected(selected);
    }
}

void CQVEditor::PlaceCaret(QWidget* control)
{
    // The point (0, 0), which is also the initial value, means that no click was recorded.
    if (control == nullptr || (m_clickX == 0 && m_clickY == 0)) {
        return;
    }
    // The click is in the view's device pixels and the control wants its own: x 130 with a left
    // edge of 100 becomes 30.
    SendClick(control, QPoint(m_clickX - m_deviceRect.left, m_clickY - m_deviceRect.top));
}

}  // namespace ywx
