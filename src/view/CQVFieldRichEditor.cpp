/*
 * Edits the text of a label or field in a chart box, shows a placeholder while the text is empty,
 * and collects format, shadow, cell and link changes for the site. The constructor takes the
 * starting text and format from the element and registers the edit with the view and the label;
 * the destructor withdraws both. Cell changes are made on a clone of the top layout, which
 * EnsureCellFormat builds at the first change and CommitCellFormat hands over. Commit compares the
 * control with the starting format and the field's value to decide what the site is given.
 */
#include "view/CQVFieldRichEditor.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <utility>
#include <vector>

#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "boxes/content/CQVLabel.h"
#include "boxes/style/CQVBoxStyle.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChField.h"
#include "layout/CLayoutInfo.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "platform/text/RtfWriter.h"
#include "scene/CQVChart.h"
#include "styles/CBoxStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CFormulaStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/EXProperty.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSCell.h"
#include "styles/ILSItem.h"
#include "styles/XPropT.h"
#include "styles/XProperty.h"
#include "text/ui/CXEmptyFieldRichEdit.h"
#include "text/ui/CXRichEdit.h"
#include "view/CQVView.h"
#include "view/EditValidators.h"
#include "view/EditorRepaintTarget.h"
#include "view/FieldValueCompare.h"
#include "view/IEditorSite.h"

namespace ywx {

namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;
// The walk that finds a position's box, inner boxes included.
constexpr int kWalkAllBoxes = 7;
// Formula definitions, and the formula operation "map" (three letters in one word): the link
// dialog offers its choice of targets for them.
constexpr int32_t kFormulaDefKind = 3;
constexpr int32_t kMapOperation = 0x6D6170;
// Pixels the box's area is repainted beyond its rectangle.
constexpr int kRepaintMarginPixels = 2;
// Sides of a cell's border, and the colour word that stands for no colour.
constexpr int32_t kBorderLeft = 1;
constexpr int32_t kBorderTop = 2;
constexpr int32_t kBorderRight = 3;
constexpr int32_t kBorderBottom = 4;
constexpr COLORREF kNoBorderColour = 0xFF000000;
// The frame fields of a border record.
constexpr uint32_t kBorderFields = CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                                   CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskPixelFrame;
// Layouts nest a few levels at most (a box and its sub-box); a deeper chain is damaged.
constexpr int kMaxLayoutDepth = 16;
// Cells hold a few items; the walk stops at this many.
constexpr int32_t kMaxCellItems = 4096;

int32_t FacingSide(int32_t side)
{
    switch (side) {
        case kBorderLeft:
            return kBorderRight;
        case kBorderRight:
            return kBorderLeft;
        case kBorderTop:
            return kBorderBottom;
        // Only the bottom side is left for this case, because SetCellBorder, the one caller,
        // admits just the four sides.
        default:
            return kBorderTop;
    }
}

CBoxStyle BorderOf(ywxl6::ILSItem& item, int32_t side)
{
    CBoxStyle border(kBorderFields);
    item.GetBorder(side, border);
    return border;
}

bool BorderPresent(const CBoxStyle& border)
{
    // The style field means something only when its mask bit is set, so a record without the bit
    // counts as no border.
    return (border.mask & CBoxStyle::kMaskFrameStyle) != 0 &&
           border.frameStyle != CBoxStyle::kFrameNone;
}

std::vector<XPtr<ywxl6::ILSItem>> ItemsOfCell(ywxl6::ILSCell* cell)
{
    std::vector<XPtr<ywxl6::ILSItem>> items;
    for (int32_t i = 0; cell != nullptr && i < kMaxCellItems; ++i) {
        XPtr<ywxl6::ILSItem> item;
        // Items are numbered without gaps, so the first index that yields nothing ends the cell. A
        // null cell gives an empty list.
        if (!cell->GetItem(i, &item) || !item) {
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// What faces one side of a cell's item. A cell of a box layout stacks its items top to bottom:
// above and below an item stand its neighbours in the cell, and at the cell's first or last
// item the nearest item of the grid cell above or below; left and right stand the items of
// the neighbouring cell of the grid row. Each comes with the number of items of its cell.
std::vector<std::pair<XPtr<ywxl6::ILSItem>, size_t>> NeighboursOf(ywxl6::ILSItem& item,
                                                                  int32_t side)
{
    std::vector<std::pair<XPtr<ywxl6::ILSItem>, size_t>> out;
    XPtr<ywxl6::ILSCell> cell;
    if (!item.GetParentCell(&cell) || !cell) {
        return out;
    }
    int32_t row = 0;
    int32_t column = 0;
    ywxl6::ILSInfo* holder = cell->GetCellPosition(&row, &column);
    ywxl6::ILSBoxLayout* layout = holder != nullptr ? holder->AsBoxLayout() : nullptr;
    const std::vector<XPtr<ywxl6::ILSItem>> own = ItemsOfCell(cell.Get());
    const int32_t index = item.GetIndexInCell();
    const auto gridCell = [&](int32_t atRow, int32_t atColumn) {
        XPtr<ywxl6::ILSCell> found;
        // Band rows are codes, not places of the grid: only body cells have grid neighbours.
        if (layout == nullptr || row < 0 || atRow < 0 || atColumn < 0 ||
            !layout->GetCell(atRow, atColumn, &found)) {
            found.ResetObjectPtr();
        }
        return found;
    };
    if (side == kBorderLeft || side == kBorderRight) {
        // A place off the grid needs no test here: the left side of column 0 asks for column -1,
        // gridCell returns null and ItemsOfCell makes an empty list of it.
        const XPtr<ywxl6::ILSCell> next = gridCell(row, column + (side == kBorderLeft ? -1 : 1));
        const std::vector<XPtr<ywxl6::ILSItem>> items = ItemsOfCell(next.Get());
        for (const XPtr<ywxl6::ILSItem>& neighbour : items) {
            out.emplace_back(neighbour, items.size());
        }
        return out;
    }
    const int32_t step = side == kBorderTop ? -1 : 1;
    const int32_t at = index + step;
    // With three items in the cell, the top of item 1 faces item 0. The top of item 0 gives -1 and
    // falls through to the grid cell above. The test of the index itself matters for the bottom
    // side, where an index of -1 plus 1 would otherwise pick item 0.
    if (index >= 0 && at >= 0 && static_cast<size_t>(at) < own.size()) {
        out.emplace_back(own[static_cast<size_t>(at)], own.size());
        return out;
    }
    const XPtr<ywxl6::ILSCell> next = gridCell(row + step, column);
    const std::vector<XPtr<ywxl6::ILSItem>> items = ItemsOfCell(next.Get());
    if (!items.empty()) {
        // The nearest item above is the last one of that cell's stack, and the nearest below is
        // the first one.
        out.emplace_back(step < 0 ? items.back() : items.front(), items.size());
    }
    return out;
}

// The factory of a layout node; null for a node outside any.
CDataFactory* FactoryOf(XObj* node)
{
    CDataUnknown* data = node != nullptr ? node->AsDataObject() : nullptr;
    return data != nullptr ? data->GetDataFactory() : nullptr;
}

// The place of an item in its layout, from the top layout down: cell and index per level.
struct SCellStep {
    int32_t row = 0;
    int32_t column = 0;
    int32_t index = 0;
};

QRect QRectOf(const RECT& r)
{
    // RECT's right and bottom lie outside the area, while a QRect built from two corners includes
    // both. Passing a size keeps the width right: 10 to 30 gives 20 pixels, where the corners
    // would give 21.
    return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top));
}

// The box a label belongs to; null when it stands in none.
CQVBox* BoxOf(CQVLabel& label)
{
    IContentBox* box = label.GetBox();
    return box != nullptr ? dynamic_cast<CQVBox*>(box->AsElement()) : nullptr;
}

XPtr<XChFieldDef> DefinitionOfField(XChField* field)
{
    XPtr<XChFieldDef> def;
    if (field != nullptr) {
        field->GetFieldDef(def);
    }
    return def;
}

XIFHolder* ServicesOf(CQVView* view)
{
    CProject* project = view != nullptr ? view->GetChartProject() : nullptr;
    return project != nullptr ? project->GetApplicationServices() : nullptr;
}

// While the placeholder stands in for the empty control, what the user types goes to the
// control: its first character swaps the control in.
class CPlaceholderKeys final : public QObject {
public:
    explicit CPlaceholderKeys(CQVFieldRichEditor& editor) : m_editor(editor) {}

    bool eventFilter(QObject* /*watched*/, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::InputMethod) {
            return false;
        }
        QWidget* control = m_editor.GetControl();
        if (control == nullptr) {
            // Without a control to take the key, the placeholder handles it itself.
            return false;
        }
        // The event is delivered directly, so it reaches the control although that is hidden.
        // Returning true afterwards keeps the placeholder from handling the same key as well.
        QCoreApplication::sendEvent(control, event);
        return true;
    }

private:
    CQVFieldRichEditor& m_editor;
};

}  // namespace

CQVFieldRichEditor::CQVFieldRichEditor(CQVView* view, CQVLabel& element)
    : CQVRichEditor(&element, view)
{
    // This test decides the element's type for the whole editor: whatever is not of kind ekLabel
    // is cast to CQVField without a further check, so no other class may be passed in. For a plain
    // label m_field stays null.
    m_plainLabel = element.GetKind() == ekLabel;
    if (!m_plainLabel) {
        m_field = XPtr<XChField>(static_cast<CQVField&>(element).GetFieldDef());
    }
    // The full mask asks for every field. The result is the baseline against which Commit later
    // looks for a changed format.
    m_charFormat.mask = CTextStyle::kAllFieldsMask;
    element.GetTextStyle(m_charFormat);
    // Filling the shadow here does not count as a change, since m_shadowChanged stays false until
    // SetShadow is called.
    m_shadow.mask = CShadowStyle::kAllFieldsMask;
    element.GetShadowStyle(m_shadow);

    m_box = BoxOf(element);
    if (m_box != nullptr) {
        m_position = XPtr<XChPosition>(m_box->GetPosition());
        // Without a position layout m_cell stays null, and EnsureCellFormat then refuses every
        // change of the cell's format or borders.
        if (m_box->IsPositionLayoutFlagSet()) {
            m_cell = XPtr<ywxl6::ILSItem>(element.GetItem());
        }
    }

    m_textKind = kTextPlain;
    if (!m_plainLabel && element.IsPicture()) {
        m_textKind = kTextPicture;
    }

    if (m_field) {
        m_validator = CreateFieldValidator(m_field.Get(), ServicesOf(view));
    }
    // The starting text has three sources. A field validator supplies it when there is one, being
    // also the object that turns the edited text back into a value in Commit. A plain label shows
    // its item's text with the field codes substituted, and a remaining field shows its value as
    // display text.
    if (auto* fieldValidator = dynamic_cast<CQVEditFieldValidator*>(m_validator.get())) {
        fieldValidator->GetDisplayText(m_text);
    } else if (m_plainLabel) {
        XVariant text;
        if (ywxl6::ILSItem* item = element.GetItem()) {
            item->GetDisplayText(text);
        }
        text.GetString(m_text);
        element.SubstituteFieldCodes(m_text);
    } else {
        XVariant value;
        if (ReadFieldValue(m_field.Get(), value)) {
            m_text = FieldDisplayText(m_field.Get(), value);
        }
    }

    // The control's background: the cell's fill, else the box's, when solid.
    uint32_t fillKind = CBackgroundValue::kNone;
    // Elements in a band skip the search for a fill, so their control gets no background colour of
    // its own.
    if (!element.IsInBand()) {
        CBackgroundValue fill;
        bool found = m_cell && m_cell->GetBackground(fill) && fill.kind != CBackgroundValue::kNone;
        if (!found && m_box != nullptr) {
            // An inner box takes its fill from the view's current box when there is one.
            CQVBox* source = m_box;
            if (m_box->IsInnerBox() && view != nullptr && view->GetCurrentBox() != nullptr) {
                source = view->GetCurrentBox();
            }
            const CQVBoxStyle style = CQVBoxStyle::ConstructForBox(*source, false);
            if (style.CBoxStyle::mask & CBoxStyle::kMaskBackground) {
                fill = style.background;
                found = true;
            }
        }
        if (found) {
            fillKind = fill.kind;
            // The control can take over only a single solid colour. For another kind of fill
            // m_hasBackground stays false, but fillKind remembers that there is one for the call
            // to the view below.
            if (fill.kind == CBackgroundValue::kSimpleColor) {
                m_hasBackground = true;
                m_background = fill.color;
            }
        }
    }
    if (view != nullptr) {
        // The view gets kEditorLabel only when there is a fill that the control does not paint
        // itself. With a solid colour, or no fill at all, it gets 0.
        view->SetEditedElement(&element, !m_hasBackground && fillKind != CBackgroundValue::kNone
                                             ? CQVView::kEditorLabel
                                             : 0);
    }

    // The base class reports Escape alone; this editor also needs Enter, the arrows and Tab, which
    // OnKey turns into moves between fields.
    m_keyMask = kKeyAll;
    m_rich = false;
    m_showOnCreate = false;
    // Formula values are computed: their editors only show them.
    m_readOnly = m_plainLabel || static_cast<CQVField&>(element).IsFormulaField();

    if (m_box != nullptr) {
        m_box->SetSelected(true);
    }
    const int kind = element.GetKind();
    if (kind == ekLabel || kind == ekField) {
        element.SetEditedItem(m_cell.Get());
    }
}

CQVFieldRichEditor::~CQVFieldRichEditor()
{
    if (auto* label = dynamic_cast<CQVLabel*>(m_element)) {
        // The edited item is shared by all labels. It is cleared only while it is still this
        // editor's cell, so that the entry of another editor opened in the meantime survives.
        if (CQVLabel::GetEditedItem() == m_cell.Get()) {
            label->SetEditedItem(nullptr);
        }
    }
    if (m_view != nullptr) {
        m_view->SetEditedElement(nullptr, 0);
    }
    // The placeholder goes before its key filter, so no event can be sent to a filter that is
    // already gone.
    delete m_placeholder;
    m_placeholder = nullptr;
    m_placeholderKeys.reset();
    CQVRichEditor::DestroyControl();
}

void CQVFieldRichEditor::SetValidator(std::unique_ptr<CQVEditValidator> validator)
{
    // Only the validator is replaced: m_text is not read again, so the new one has to suit the
    // starting text already taken.
    m_validator = std::move(validator);
}

void CQVFieldRichEditor::Hide()
{
    CQVRichEditor::Hide();
    if (m_placeholder != nullptr) {
        m_placeholder->hide();
    }
}

bool CQVFieldRichEditor::IsActive() const
{
    // The base class asks for a visible control. Here the control may be hidden behind the
    // placeholder while the edit goes on, so its existence is enough.
    return m_control != nullptr;
}

void CQVFieldRichEditor::CreatePlaceholder()
{
    if (m_view == nullptr) {
        return;
    }
    if (m_box != nullptr) {
        CDRect area;
        m_box->GetRect(area);
        QRect device = QRectOf(ChartRectToDeviceRect(m_view, area));
        // The repainted area grows by two pixels on each side: 100 to 200 becomes 98 to 202.
        device.adjust(-kRepaintMarginPixels, -kRepaintMarginPixels, kRepaintMarginPixels,
                      kRepaintMarginPixels);
        m_view->viewport()->update(device);
    }
    m_placeholder = new CXEmptyFieldRichEdit(this);
    if (!m_placeholder->CreateChild(WS_EX_LEFT, GetNoWrapStyle() | ES_READONLY, m_deviceRect,
                                    m_view->viewport(), kNoControlId)) {
        // With the pointer back at null, the other methods behave as if there were no placeholder,
        // and the control alone serves the edit.
        delete m_placeholder;
        m_placeholder = nullptr;
        return;
    }
    // It stays hidden until ShowInitial or OnEmptyChanged finds the text empty.
    m_placeholder->hide();
    m_placeholderKeys = std::make_unique<CPlaceholderKeys>(*this);
    m_placeholder->installEventFilter(m_placeholderKeys.get());
    m_placeholder->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_placeholder->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QString name;
    if (!m_plainLabel) {
        XPtr<XChFieldDef> def = DefinitionOfField(m_field.Get());
        if (def) {
            def->GetDisplayName(name);
        }
    }
    m_placeholder->RichEditSetTextEx(CQVField::MakePlaceholder(name, false));
    m_placeholder->ApplyTextStyleAll(m_charFormat);
    m_placeholder->SetZoom(m_scale);
    m_placeholder->SetMargins(0, 0);
    m_placeholder->CXEmptyFieldRichEdit::SetSel(0, m_placeholder->CAuxRichEdit::GetTextLength());
    m_placeholder->CAuxRichEdit::MoveWindow(m_deviceRect.left, m_deviceRect.top,
                                            m_deviceRect.right - m_deviceRect.left,
                                            m_deviceRect.bottom - m_deviceRect.top);
    SetBackgroundOn(m_placeholder);
}

void CQVFieldRichEditor::UpdatePlaceholderBackground()
{
    if (m_placeholder != nullptr) {
        SetBackgroundOn(m_placeholder);
    }
}

void CQVFieldRichEditor::ShowInitial()
{
    // The placeholder opens the edit only for an empty starting text, and not when a pending
    // character has already gone to the control, because the control is then no longer empty.
    if (m_placeholder != nullptr && m_text.isEmpty() && !m_pendingCharSent) {
        m_placeholderShown = true;
        // The placeholder is asked for its size and given it while still hidden, so that it does
        // not appear at an outdated size first. OnEmptyChanged keeps the same order.
        m_placeholder->SetEventMask(ENM_REQUESTRESIZE);
        m_placeholder->RequestResize();
        m_placeholder->OnRequestResize(m_placeholder->requestedRect);
        m_placeholder->show();
        m_placeholder->setFocus();
        if (m_control != nullptr) {
            m_control->hide();
        }
        return;
    }
    m_placeholderShown = false;
    if (m_control != nullptr) {
        m_control->show();
    }
}

void CQVFieldRichEditor::OnEmptyChanged(bool empty)
{
    if (m_placeholder == nullptr || m_control == nullptr) {
        return;
    }
    QWidget* shown = nullptr;
    if (empty) {
        m_control->hide();
        m_placeholderShown = true;
        m_placeholder->SetEventMask(ENM_REQUESTRESIZE);
        m_placeholder->RequestResize();
        m_placeholder->OnRequestResize(m_placeholder->requestedRect);
        m_placeholder->show();
        m_placeholder->setFocus();
        shown = m_placeholder;
    } else {
        // Further text typed while the control is already showing ends here, without a new size
        // request or a change of focus.
        if (!m_placeholderShown) {
            return;
        }
        m_placeholderShown = false;
        // The control gets its natural size before it replaces the placeholder on the screen.
        RequestNaturalSize();
        m_placeholder->hide();
        m_control->show();
        m_control->setFocus();
        shown = m_control;
    }
    if (m_hasBackground) {
        // Unlike update(), repaint() paints at once, so the swapped-in widget shows its solid
        // background without waiting for the event loop.
        shown->repaint();
    }
}

void CQVFieldRichEditor::MoveGrown(QWidget* control, const QRect& rect)
{
    control->setGeometry(rect);
    // Control and placeholder share one rectangle, so that swapping them does not make the text
    // jump. When the control is moved its partner is the placeholder, and the other way round; the
    // partner may be null.
    QWidget* other = control == m_control ? static_cast<QWidget*>(m_placeholder) : m_control;
    if (other != nullptr && other != control) {
        other->setGeometry(rect);
    }
}

void CQVFieldRichEditor::ApplyCharFormat(const CTextStyle& format, bool selection)
{
    CQVRichEditor::ApplyCharFormat(format, selection);
    if (m_placeholder != nullptr) {
        // The placeholder takes the format as a whole, even when the control applied it only to a
        // selection. Word wrap is masked out, since the placeholder was created with the no-wrap
        // style.
        CTextStyle chars(0);
        chars.CopyFrom(format);
        chars.mask = format.mask & ~CTextStyle::kMaskWordWrap;
        m_placeholder->ApplyTextStyleAll(chars);
    }
}

void CQVFieldRichEditor::ApplyElementRect(const CDRect& rect)
{
    if (m_box == nullptr || m_element == nullptr) {
        return;
    }
    const bool assistant = !m_plainLabel && m_box->GetPositionKind() == kLinkAssistant;
    if (!assistant) {
        // The fourth argument is true only for the first remeasuring of this edit. RelayoutBox
        // uses the same flag, so the two methods count together.
        m_box->RemeasureInView(RepaintTarget(), m_element, rect, !m_boxRemeasured, nullptr);
        m_boxRemeasured = true;
        return;
    }
    // An assistant's box moves its neighbours: the chart is laid out again around the edit,
    // which may replace the box and its elements.
    CQVChart* chart = m_view != nullptr ? m_view->GetChart() : nullptr;
    if (chart == nullptr) {
        return;
    }
    CLayoutInfo info;
    info.SetReason(CLayoutInfo::kReasonModelChange);
    info.SetRebuildContent(false);
    // The element under edit is named as requester along with the rectangle it needs, so the
    // layout knows whom the new size concerns.
    info.SetRequester(m_element);
    info.SetTargetRect(rect);
    chart->Layout(info);
    m_view->RefreshScrollSizes(true);
    m_view->viewport()->update();
    // The old box and element pointers may no longer be valid after the layout. The position and
    // the field belong to the model and are held by the editor, so they serve as keys for finding
    // the new box and, in it, the new element.
    auto* box = dynamic_cast<CQVBox*>(chart->FindBoxByPosition(m_position.Get(), kWalkAllBoxes));
    CQVField* found = box != nullptr ? box->FindFieldElement(m_field.Get(), nullptr) : nullptr;
    if (found != nullptr) {
        // The box and the element are exchanged together, so that later calls do not pair a new
        // box with an old element.
        m_box = box;
        SetElement(found);
    }
}

void CQVFieldRichEditor::RelayoutBox()
{
    if (m_box != nullptr) {
        m_box->RemeasureAndRepaint(RepaintTarget(), !m_boxRemeasured);
        m_boxRemeasured = true;
    }
}

bool CQVFieldRichEditor::Commit()
{
    // A field's shadow goes to the element's data object. A plain label's shadow belongs to its
    // cell and is handed over further down, with the cell's text format.
    if (!m_plainLabel) {
        CommitShadow();
    }
    const bool modified = m_richEdit != nullptr && m_richEdit->document()->isModified();
    // A field's shadow is left out here because CommitShadow has already dealt with it.
    const bool shadowCounts = m_shadowChanged && m_plainLabel;
    if (m_site == nullptr ||
        (!modified && !shadowCounts && !m_cellFormatChanged && !m_cellBordersChanged)) {
        // With nothing to hand over, the box is measured again, since it may still have the size
        // it was given while the text grew.
        RelayoutBox();
        return false;
    }

    XPtr<XProperty> textProperty;
    CTextStyle* format = nullptr;
    if (CreateProperty(&textProperty, kPropTextStyle)) {
        format = RecordOf<CTextStyle>(textProperty.Get());
    }
    bool formatChanged = false;
    if (format != nullptr && m_richEdit != nullptr) {
        format->mask = CTextStyle::kAllFieldsMask;
        m_richEdit->ReadTextStyle(*format, true);
        // If no property could be created, formatChanged stays false and the format is left out of
        // the commit, while the value is still handed over.
        formatChanged = TextFormatDiffers(*format, m_charFormat);
    }

    XVariant value;
    bool valueChanged = false;
    if (m_validator) {
        auto* fieldValidator = dynamic_cast<CQVEditFieldValidator*>(m_validator.get());
        // A text the validator cannot convert keeps the value the field has.
        if (fieldValidator != nullptr && !fieldValidator->IsLocked() &&
            fieldValidator->GetValue(value)) {
            XVariant current;
            ReadFieldValue(m_field.Get(), current);
            // The comparison is with the value the field has now, not with the starting text, so
            // typing the same value again does not count as a change.
            valueChanged = !(value == current);
        }
    } else if (m_field) {
        QString text;
        bool isRich = false;
        // Without a validator the text itself becomes the value, and GetText tells whether it
        // differs from the starting text.
        valueChanged = GetText(text, isRich);
        value.SetString(text);
    }

    // This is null for a plain label, which keeps both the field format and SetValue below from
    // being applied to one.
    XObj* fieldObject = m_field.Get();
    if (formatChanged && !m_plainLabel && fieldObject != nullptr) {
        m_site->ApplyProperty(textProperty.Get(), fieldObject);
    }
    const bool labelShadow = m_plainLabel && m_shadowChanged;
    if ((m_plainLabel && (formatChanged || labelShadow)) || m_cellFormatChanged ||
        m_cellBordersChanged) {
        // GetCell prefers the item in the cloned layout once there is a clone. A label's format
        // and shadow then go into the same copy as the other cell changes instead of into the
        // original that the copy replaces.
        ywxl6::ILSItem* cell = GetCell();
        // An item for which GetFieldDef gives anything but -1 gets no text format or shadow here.
        if (cell != nullptr && cell->GetFieldDef(nullptr) == -1) {
            if (formatChanged) {
                m_site->ApplyProperty(textProperty.Get(), cell);
            }
            XPtr<XProperty> shadowProperty;
            if (labelShadow && CreateProperty(&shadowProperty, kPropTextShadow)) {
                if (auto* shadow = RecordOf<CShadowStyle>(shadowProperty.Get())) {
                    shadow->mask = CShadowStyle::kAllFieldsMask;
                    if (GetShadow(*shadow)) {
                        m_site->ApplyProperty(shadowProperty.Get(), cell);
                    }
                }
            }
        }
        // This comes after the text format and shadow, so that the clone already carries them when
        // it is handed over. If only the label's text style changed there may be no clone, and the
        // call then does nothing.
        CommitCellFormat();
    }

    if (valueChanged && fieldObject != nullptr) {
        m_site->SetValue(value, fieldObject);
        QString link;
        // ReadLink returns true only for a link field, so the extra property is sent just for a
        // link field whose address is empty. The address is read after SetValue and so reflects
        // the field's state at that point.
        if (ReadLink(link) && link.isEmpty()) {
            XPtr<XProperty> valueProperty;
            if (CreateProperty(&valueProperty, kPropFieldValStyle)) {
                if (auto* style = RecordOf<CFieldValStyle>(valueProperty.Get())) {
                    style->mask = CFieldValStyle::kMaskValue;
                    style->value = value;
                    m_site->ApplyProperty(valueProperty.Get(), fieldObject);
                }
            }
        }
    }
    // The box is remeasured here only when neither the value nor the format changed, for instance
    // after a change of borders alone.
    if (!valueChanged && !formatChanged) {
        RelayoutBox();
    }
    return true;
}

bool CQVFieldRichEditor::CaretOnLastLine() const
{
    if (m_richEdit == nullptr) {
        // Without a control there is no text to move in, so a navigation key may leave the field.
        return true;
    }
    const QTextCursor cursor = m_richEdit->textCursor();
    const QTextBlock block = cursor.block();
    // A block is a paragraph. The caret has to be in the last one before the wrapped lines inside
    // it matter.
    if (block != m_richEdit->document()->lastBlock()) {
        return false;
    }
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() <= 1) {
        return true;
    }
    const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
    return !line.isValid() || line.lineNumber() == layout->lineCount() - 1;
}

bool CQVFieldRichEditor::SelectionOnFirstLine() const
{
    if (m_richEdit == nullptr) {
        return true;
    }
    QTextCursor cursor(m_richEdit->document());
    // The start of the selection counts, not the caret. When the whole text is selected and the
    // caret stands at its end, Up still goes to the previous field.
    cursor.setPosition(m_richEdit->textCursor().selectionStart());
    const QTextBlock block = cursor.block();
    if (block != m_richEdit->document()->firstBlock()) {
        return false;
    }
    const QTextLayout* layout = block.layout();
    if (layout == nullptr || layout->lineCount() <= 1) {
        return true;
    }
    const QTextLine line = layout->lineForTextPosition(cursor.positionInBlock());
    return !line.isValid() || line.lineNumber() == 0;
}

bool CQVFieldRichEditor::OnKey(uint32_t code)
{
    if (code == kKeyEscape) {
        return CQVRichEditor::OnKey(code);
    }
    bool byTab = true;
    switch (code) {
        case kKeyEnter:
            // In a wrapping text Enter is declined so that the control can break the line.
            // Otherwise it falls through to the case for Down and follows the same test for the
            // last line.
            if (m_wordWrap) {
                return false;
            }
            [[fallthrough]];
        case kKeyDown:
            if (!CaretOnLastLine()) {
                return false;
            }
            // The site is told whether the move came from Tab; for Enter and Down it is given
            // false.
            byTab = false;
            break;
        case kKeyUp:
            if (!SelectionOnFirstLine()) {
                return false;
            }
            if (m_site != nullptr) {
                m_site->EditPrevious();
            }
            return true;
        case kKeyTab:
            // Shift+Tab moves back, and unlike the arrows a Tab in either direction does not
            // depend on where the caret stands.
            if (TabAsksPrevious()) {
                if (m_site != nullptr) {
                    m_site->EditPrevious();
                }
                return true;
            }
            break;
        default:
            return false;
    }
    if (m_site != nullptr) {
        m_site->EditNext(byTab);
    }
    // The key counts as handled even without a site, so the control does not act on it as well.
    return true;
}

void CQVFieldRichEditor::Copy()
{
    if (m_richEdit == nullptr) {
        return;
    }
    const QTextCursor selection = m_richEdit->textCursor();
    if (!selection.hasSelection()) {
        return;
    }
    // Spaces that the control keeps unbreakable are plain spaces outside it.
    QTextDocument copy;
    // The selection is worked on in a scratch document, which leaves the control's own text, undo
    // history and modified mark untouched.
    QTextCursor into(&copy);
    into.insertFragment(selection.selection());
    const QString nbsp(QChar{kNoBreakSpace});
    for (QTextCursor found = copy.find(nbsp); !found.isNull(); found = copy.find(nbsp, found)) {
        const QTextCharFormat format = found.charFormat();
        found.insertText(QStringLiteral(" "), format);
    }
    auto* data = new QMimeData;
    // Plain text and RTF are both offered, so the program that pastes can take the one it
    // understands.
    data->setText(copy.toPlainText());
    data->setData(QStringLiteral("text/rtf"), qvplatform::WriteRtf(copy).toLatin1());
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

void CQVFieldRichEditor::DoScrollIntoView(int x, int y)
{
    if (m_view == nullptr) {
        return;
    }
    if (m_box == nullptr) {
        CQVRichEditor::DoScrollIntoView(x, y);
        return;
    }
    CDRect area;
    m_box->GetRect(area);
    // The view is given the whole box as well as the caret's point, so that the box around the
    // text is considered too. Without a box only the point counts.
    m_view->EnsureRectVisible(QRectOf(ChartRectToDeviceRect(m_view, area)), QPoint(x, y));
}

void CQVFieldRichEditor::SetElementSelected(bool selected)
{
    if (auto* label = dynamic_cast<CQVLabel*>(m_element)) {
        label->SetEditedItem(selected ? m_cell.Get() : nullptr);
    }
    CQVRichEditor::SetElementSelected(selected);
    if (m_box != nullptr) {
        m_box->SetSelected(selected);
    }
}

uint32_t CQVFieldRichEditor::GetChangeFlags()
{
    uint32_t flags = 0;
    if (m_shadowChanged) {
        flags |= kChangedShadow;
    }
    if (m_cellFormatChanged) {
        flags |= kChangedCellFormat;
    }
    if (m_cellBordersChanged) {
        flags |= kChangedCellBorders;
    }
    return flags;
}

ywxl6::ILSItem* CQVFieldRichEditor::GetCell() const
{
    // After the first cell change the clone's item stands in for the original, so callers see the
    // pending state.
    return m_cellInFormat ? m_cellInFormat.Get() : m_cell.Get();
}

bool CQVFieldRichEditor::EnsureCellFormat()
{
    // The clone is made once per edit; later changes add to it. Building it anew would lose the
    // earlier ones.
    if (m_cellInFormat) {
        return true;
    }
    if (!m_cell) {
        return false;
    }
    // The way from the cell's item up to the top layout, one cell per level.
    std::vector<SCellStep> path;
    ywxl6::ILSItem* node = m_cell.Get();
    ywxl6::ILSBoxLayout* top = nullptr;
    for (int depth = 0; depth < kMaxLayoutDepth && node != nullptr; ++depth) {
        XPtr<ywxl6::ILSCell> cell;
        // An item without a parent cell is the top of the chain. If the depth limit ends the loop
        // first, top stays null and the method fails below.
        if (!node->GetParentCell(&cell) || !cell) {
            top = node->AsBoxLayout();
            break;
        }
        SCellStep step;
        step.index = node->GetIndexInCell();
        ywxl6::ILSInfo* holder = cell->GetCellPosition(&step.row, &step.column);
        // Take item 0 of cell (1, 2) in an inner layout that is itself item 1 of cell (0, 0) at
        // the top. The path then holds (1, 2, 0) followed by (0, 0, 1), innermost first.
        path.push_back(step);
        node = holder != nullptr ? holder->AsBoxLayout() : nullptr;
    }
    CDataUnknown* data = top != nullptr ? top->AsDataObject() : nullptr;
    // An empty path means that the cell's item has no parent cell, so there would be no place in
    // the clone to look up.
    if (data == nullptr || data->GetDataFactory() == nullptr || path.empty()) {
        return false;
    }
    // The copy belongs to nobody until the site stores it: making it records nothing.
    XPtr<ywxl6::ILSBoxLayout> copy;
    {
        CDataFactory::CQuietScope quiet(*data->GetDataFactory());
        if (!top->Clone(&copy) || !copy) {
            return false;
        }
    }
    ywxl6::ILSBoxLayout* layout = copy.Get();
    XPtr<ywxl6::ILSItem> found;
    // Walking the path backwards goes from the top down: in the example above, item 1 of cell (0,
    // 0) first, then item 0 of cell (1, 2) in the layout that item holds. This finds in the clone
    // the counterpart of the original item.
    for (auto step = path.rbegin(); step != path.rend(); ++step) {
        XPtr<ywxl6::ILSCell> cell;
        found.ResetObjectPtr();
        if (layout == nullptr || !layout->GetCell(step->row, step->column, &cell) || !cell ||
            !cell->GetItem(step->index, &found) || !found) {
            return false;
        }
        layout = found->AsBoxLayout();
    }
    // The box shows its position's first layout, or, as a multi-record box or one of its inner
    // boxes, the second.
    bool own = false;
    if (m_position) {
        CL6PosStyle shown(CL6PosStyle::kMaskBoxLayout);
        // The layouts are compared by identity, so the position's style must name the very layout
        // from which the walk above ended.
        const bool first = m_position->GetL6PositionStyle(shown, true) &&
                           (shown.mask & CL6PosStyle::kMaskBoxLayout) &&
                           shown.boxLayout.Get() == top;
        own = !first && m_box != nullptr && (m_box->IsMultiRecord() || m_box->IsInnerBox());
        shown.boxLayout.ResetObjectPtr();
    }
    // ApplyCellAttribute and SetCellBorder dereference this factory without a test, so an item
    // without one is refused here.
    if (FactoryOf(found.Get()) == nullptr) {
        return false;
    }
    // The members are set only after every step has succeeded. A failure leaves them empty, and
    // the next change tries again from the start.
    m_cellFormat = std::move(copy);
    m_cellInFormat = std::move(found);
    m_cellFormatIsOwn = own;
    return true;
}

void CQVFieldRichEditor::RepaintCell()
{
    if (m_view == nullptr || m_element == nullptr) {
        return;
    }
    CDRect area;
    m_element->GetRect(area);
    QRect device = QRectOf(ChartRectToDeviceRect(m_view, area));
    device.adjust(-kRepaintMarginPixels, -kRepaintMarginPixels, kRepaintMarginPixels,
                  kRepaintMarginPixels);
    m_view->viewport()->update(device);
}

void CQVFieldRichEditor::TakeCellBackground()
{
    CBackgroundValue fill;
    if (m_cellInFormat && m_cellInFormat->GetBackground(fill) &&
        fill.kind == CBackgroundValue::kSimpleColor) {
        m_hasBackground = true;
        m_background = fill.color;
        if (m_control != nullptr) {
            SetBackgroundOn(m_control);
            m_control->update();
        }
        if (m_placeholder != nullptr) {
            SetBackgroundOn(m_placeholder);
            m_placeholder->update();
        }
        return;
    }
    // If the control had no colour of its own, there is nothing to take away and no need for a
    // rebuild.
    if (!m_hasBackground) {
        return;
    }
    // The control is built again without a background of its own. What was typed stays a
    // change of the edit: the starting text and the modified mark survive the rebuild.
    m_hasBackground = false;
    const QString start = m_text;
    const bool modified = m_richEdit != nullptr && m_richEdit->document()->isModified();
    const int32_t textKind = m_textKind;
    Recreate();
    m_text = start;
    m_textKind = textKind;
    if (m_richEdit != nullptr && modified) {
        // Commit reads this mark to learn whether the text was touched; without it, text typed
        // before the rebuild could be passed over.
        m_richEdit->document()->setModified(true);
    }
}

void CQVFieldRichEditor::ApplyCellAttribute(const CStyle& attribute)
{
    if (!EnsureCellFormat()) {
        return;
    }
    ywxl6::ILSItem* cell = m_cellInFormat.Get();
    const auto* boxStyle = dynamic_cast<const CBoxStyle*>(&attribute);
    {
        // The copy is nobody's yet: its changes are recorded when the site stores it.
        const CDataFactory::CQuietScope quiet(*FactoryOf(cell));
        // Of a box style only the background is used; its other fields are ignored here, and
        // borders go through SetCellBorder. Any other style is set on the cell as it is.
        if (boxStyle != nullptr) {
            if (boxStyle->mask & CBoxStyle::kMaskBackground) {
                cell->SetBackground(boxStyle->background);
            }
        } else {
            cell->SetStyle(attribute);
        }
    }
    m_cellFormatChanged = true;
    RepaintCell();
    // This runs after the quiet scope has closed, because it may rebuild the control, which is not
    // part of the change to the clone.
    if (boxStyle != nullptr && (boxStyle->mask & CBoxStyle::kMaskBackground)) {
        TakeCellBackground();
    }
}

void CQVFieldRichEditor::SetCellBorder(int32_t side, const CBoxStyle& border, bool onlyThisCell)
{
    // The side is checked first, so a wrong one neither makes a clone nor marks the borders as
    // changed.
    if (side < kBorderLeft || side > kBorderBottom || !EnsureCellFormat()) {
        return;
    }
    ywxl6::ILSItem& cell = *m_cellInFormat;
    // Even a change of this cell alone is one the commit must hand over.
    m_cellBordersChanged = true;
    const CDataFactory::CQuietScope quiet(*FactoryOf(&cell));
    if (onlyThisCell) {
        // The border is set exactly as given, without a borrowed colour, and the neighbours keep
        // theirs.
        cell.SetBorder(side, border);
        RepaintCell();
        return;
    }
    CBoxStyle carried = border;
    // Only the frame fields are passed on, so a background or other part of the record does not
    // spread to the neighbours.
    carried.mask = border.mask & kBorderFields;
    if ((carried.mask & CBoxStyle::kMaskLineColor) == 0) {
        // A border without a colour takes the one the cell's other borders show.
        for (int32_t other = kBorderLeft; other <= kBorderBottom; ++other) {
            const CBoxStyle present = BorderOf(cell, other);
            if (BorderPresent(present) && (present.mask & CBoxStyle::kMaskLineColor) &&
                present.lineColor != kNoBorderColour) {
                carried.lineColor = present.lineColor;
                carried.mask |= CBoxStyle::kMaskLineColor;
                // The sides are tried in the order left, top, right, bottom, and the first usable
                // colour wins. The side being set is among them, so its old colour can carry over.
                // If none has a colour, the border is set without one.
                break;
            }
        }
    }
    cell.SetBorder(side, carried);
    const int32_t facing = FacingSide(side);
    // The walk starts from the item in the clone, so the neighbours changed here belong to the
    // clone as well and the original layout stays as it was.
    for (const auto& [neighbour, itemsInCell] : NeighboursOf(cell, side)) {
        const CBoxStyle theirs = BorderOf(*neighbour, facing);
        if (!BorderPresent(theirs)) {
            // A neighbour that shows no border on the shared edge is left alone, since nothing
            // there conflicts with the new one.
            continue;
        }
        // A neighbour alone in its cell gets the same border, so both sides of the edge agree. In
        // a stacked cell a differing border is removed instead: setting the bottom of item 0 of
        // two clears the top of item 1, and only the new line shows. One that is already equal
        // stays.
        if (itemsInCell == 1) {
            neighbour->SetBorder(facing, carried);
        } else if (!theirs.IsEqual(carried)) {
            CBoxStyle none(CBoxStyle::kMaskFrameStyle);
            none.frameStyle = CBoxStyle::kFrameNone;
            neighbour->SetBorder(facing, none);
        }
    }
    RepaintCell();
}

void CQVFieldRichEditor::CommitCellFormat()
{
    if (!m_cellFormat || !m_position || m_site == nullptr) {
        return;
    }
    XPtr<XProperty> property;
    if (!CreateProperty(&property, kPropL6PositionStyle)) {
        return;
    }
    auto* style = RecordOf<CL6PosStyle>(property.Get());
    if (style == nullptr) {
        return;
    }
    // The layout goes back to the slot it came from, as EnsureCellFormat found out. The mask names
    // just that slot, so the position's other layout is not touched.
    if (m_cellFormatIsOwn) {
        style->ownBoxLayout = m_cellFormat;
        style->mask = CL6PosStyle::kMaskOwnBoxLayout;
    } else {
        style->boxLayout = m_cellFormat;
        style->mask = CL6PosStyle::kMaskBoxLayout;
    }
    // The property has a mask of its own besides the record's, and the two have to name the same
    // field.
    property->SetMask(style->mask);
    // The property goes to the position, not to the cell, because the whole top layout is
    // replaced.
    m_site->ApplyProperty(property.Get(), m_position.Get());
}

bool CQVFieldRichEditor::ReadLink(QString& out) const
{
    out.clear();
    XPtr<XChFieldDef> def = DefinitionOfField(m_field.Get());
    // The return value tells whether the field is a link field at all; a link without an address
    // gives true and an empty string. A definition also proves that m_field is not null, which the
    // call below relies on.
    if (!def || !def->IsLinkField()) {
        return false;
    }
    XPtr<XObj> value;
    if (m_field->GetValue(value) && value) {
        if (auto* fieldValue = dynamic_cast<CFieldVal*>(value->AsDataObject())) {
            out = fieldValue->LinkText();
        }
    }
    return true;
}

bool CQVFieldRichEditor::GetLinkAddress(QString& out)
{
    return ReadLink(out);
}

void CQVFieldRichEditor::EditLink()
{
    QString address;
    if (m_richEdit == nullptr || m_site == nullptr || !ReadLink(address)) {
        return;
    }
    XPtr<XChFieldDef> def = DefinitionOfField(m_field.Get());
    bool flag = def && (def->GetFlags() & kLinkDialogDefFlag) != 0;
    // The formula style is read only when the definition's own flag has not already settled the
    // question.
    if (def && !flag && def->GetKind() == kFormulaDefKind) {
        CFormulaStyle formula(CFormulaStyle::kMaskOperation);
        flag = def->GetFormulaStyle(formula) &&
               (formula.mask & CFormulaStyle::kMaskOperation) != 0 &&
               formula.operation == kMapOperation;
    }
    QString text;
    m_richEdit->GetText(text, false);
    // The dialog changes both strings in place, so what it was offered is kept for the comparison
    // afterwards.
    const QString offeredText = text;
    const QString offeredAddress = address;
    if (!m_site->EditLinkDialog(text, address, flag)) {
        return;
    }
    text = text.trimmed();
    address = address.trimmed();
    // Changing either the text or the address is enough to send both. If the dialog returns false,
    // nothing is applied.
    if (text != offeredText || address != offeredAddress) {
        m_site->ApplyLink(m_field.Get(), text, address);
    }
}

}  // namespace ywx
