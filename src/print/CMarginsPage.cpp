/*
 * Keeps four margin edits, their spin buttons, a draggable preview and the owner's page settings
 * in step. The settings hold inches, the edits show inches or centimetres, and ToDisplay and
 * ToInches convert between them. Typing, dragging and loading pass through OnEditChange, which
 * stores a value within the bounds and redraws the preview; a spin mutes that handler and lets
 * SetMargin do both. Margins are therefore already stored when SaveSettings runs, which only
 * checks them, while the centring boxes reach the settings there and nowhere else.
 */
#include "print/CMarginsPage.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>

#include "print/CDblEd.h"
#include "print/CPgMarginsCtl.h"
#include "print/CSpinButton.h"
#include "print/IPageSetupPagesOwner.h"
#include "print/PageSetupControls.h"
#include "print/PageSetupFeedback.h"
#include "text/page/PageSettings.h"
#include "util/RegSettings.h"

namespace ywx {

namespace {

// Slack for comparing an edit's value with a bound, so that floating-point error does not reject a
// number equal to the bound.
constexpr double kTolerance = 1e-6;
constexpr double kCentimetresPerInch = 2.54;

// The 40 units of editRect's width are shared: 30 for the edit and 10 for the spin button beside
// it.
struct SMarginControls {
    int edit;
    int spin;
    int label;
    QRect editRect;  // dialog units; the label stands 11 units above the edit
    const char* inchLabel;
    const char* centimetreLabel;
};

// The rows must follow the kPageMargin indices, because the same index picks the row, the edit,
// the side of a CDRect and the marker.
const SMarginControls kMarginControls[kPageMarginCount] = {
    {CMarginsPage::kLeftEdit, CMarginsPage::kLeftSpin, CMarginsPage::kLeftLabel,
     QRect(7, 73, 40, 13), "&Left [in]", "&Left [cm]"},
    {CMarginsPage::kTopEdit, CMarginsPage::kTopSpin, CMarginsPage::kTopLabel, QRect(7, 18, 40, 13),
     "&Top [in]", "&Top [cm]"},
    {CMarginsPage::kRightEdit, CMarginsPage::kRightSpin, CMarginsPage::kRightLabel,
     QRect(209, 73, 40, 13), "&Right [in]", "&Right [cm]"},
    {CMarginsPage::kBottomEdit, CMarginsPage::kBottomSpin, CMarginsPage::kBottomLabel,
     QRect(209, 137, 40, 13), "&Bottom [in]", "&Bottom [cm]"},
};

const char kMarginRangeMessage[] =
    "The number must be between %g and %g. Try again by entering a number in this range.";

// Returns a reference so that callers can also write the side. An index other than left, top or
// right means the bottom.
double& Side(CDRect& rect, int index)
{
    switch (index) {
        case kPageMarginLeft:
            return rect.left;
        case kPageMarginTop:
            return rect.top;
        case kPageMarginRight:
            return rect.right;
        default:
            return rect.bottom;
    }
}

// Rounds halves up for values from zero: 2.116 becomes 211.6 + 0.5, is cut to 212 and gives 2.12.
// The clamp keeps the product within the range of long long, outside which the cast would be
// undefined.
double RoundTwoDecimals(double value)
{
    return static_cast<double>(
               static_cast<long long>(std::clamp(value, -1e12, 1e12) * 100.0 + 0.5)) /
           100.0;
}

// printf's "%g" of each bound, put into the message in order; the text is never a format.
QString RangeMessage(double minimum, double maximum)
{
    QString text = QString::fromLatin1(kMarginRangeMessage);
    qsizetype from = 0;
    for (double bound : {minimum, maximum}) {
        // The message has one "%g" for each bound, so a place is found in both rounds. The search
        // goes on behind the number just inserted.
        const qsizetype at = text.indexOf(QLatin1String("%g"), from);
        const QString number = QString::asprintf("%g", bound);
        text.replace(at, 2, number);
        from = at + number.size();
    }
    return text;
}

}  // namespace

// The inch unit is only a start value; OnInitDialog sets the unit and the label texts from the
// regional setting.
CMarginsPage::CMarginsPage(QWidget* parent)
    : CBasePageSetupPage(QStringLiteral("Margins"), kTemplateId, parent), m_unit(CUnit::kInch)
{
    for (int index = 0; index < kPageMarginCount; ++index) {
        const SMarginControls& c = kMarginControls[index];
        auto* label = new QLabel(this);
        PlaceControl(label, c.label, QRect(c.editRect.x(), c.editRect.y() - 11, 60, 8));
        auto* edit = new CDblEd(this);
        PlaceControl(edit, c.edit, QRect(c.editRect.x(), c.editRect.y(), 30, 13));
        auto* spin = new CSpinButton(this);
        PlaceControl(spin, c.spin, QRect(c.editRect.x() + 30, c.editRect.y(), 10, 13));
        edit->SetBuddySpin(spin);
        label->setBuddy(edit);
        m_labels[static_cast<size_t>(index)] = label;
        m_edits[static_cast<size_t>(index)] = edit;
        m_spins[static_cast<size_t>(index)] = spin;
        // The filter tells the page when an edit gets the focus, so that the matching margin line
        // becomes the active marker.
        edit->installEventFilter(this);
        QObject::connect(edit, &QLineEdit::textChanged, this,
                         [this, index] { OnEditChange(index); });
        spin->SetDeltaHandler([this, index](int delta) { Spin(index, delta); });
    }
    m_preview = new CPgMarginsCtl(this);
    PlaceControl(m_preview, kPreview, QRect(53, 7, 150, 150));
    m_useMinimum = new QCheckBox(QStringLiteral("&Use the Minimum Margins for this Printer"), this);
    PlaceControl(m_useMinimum, kUseMinimumCheck, QRect(53, 164, 149, 13));
    auto* header = new QLabel(QStringLiteral("Center on Page"), this);
    PlaceControl(header, kCentreHeader, QRect(5, 184, 60, 8));
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    PlaceControl(line, kCentreLine, QRect(5, 196, 245, 1));
    m_centreHorizontally = new QCheckBox(QStringLiteral("Hori&zontally"), this);
    PlaceControl(m_centreHorizontally, kCentreHorizontallyCheck, QRect(7, 204, 60, 13));
    m_centreVertically = new QCheckBox(QStringLiteral("&Vertically"), this);
    PlaceControl(m_centreVertically, kCentreVerticallyCheck, QRect(76, 204, 60, 13));
    // clicked fires for the user's clicks only, so the setChecked call in LoadSettings does not
    // write back to the settings.
    QObject::connect(m_useMinimum, &QCheckBox::clicked, this, [this] { OnUseMinimumClicked(); });
}

void CMarginsPage::OnInitDialog()
{
    // The page works directly on the owner's record. Without an owner the settings object answers
    // with zero margins and drops writes.
    m_settings.SetPageSettings(Owner() ? &Owner()->GetPageSettings() : nullptr);
    CBasePageSetupPage::OnInitDialog();
    bool isNumber = false;
    const int measure = ReadIntlSetting(QStringLiteral("iMeasure")).trimmed().toInt(&isNumber);
    // A missing or non-numeric setting counts as centimetres, as does 0; another number means
    // inches. The unit must be set before LoadSettings, which converts the margins with it.
    SetDisplayUnit(isNumber && measure != 0);
    m_preview->SetEvents(this);
    m_preview->SetMarker(this);
    m_preview->SetSettings(&m_settings);
    LoadSettings(true);
}

// Changes the unit and the labels only. The margins must be written to the edits again afterwards,
// as OnInitDialog and UseInches do through LoadSettings.
void CMarginsPage::SetDisplayUnit(bool inches)
{
    m_inches = inches;
    m_unit = CUnit(m_inches ? CUnit::kInch : CUnit::kCentimetre);
    for (int index = 0; index < kPageMarginCount; ++index) {
        const SMarginControls& c = kMarginControls[index];
        Edit(index)->SetUnit(m_unit);
        m_labels[static_cast<size_t>(index)]->setText(
            QString::fromLatin1(m_inches ? c.inchLabel : c.centimetreLabel));
    }
}

void CMarginsPage::UseInches(bool inches)
{
    // OnInitDialog takes the unit from the regional setting, so it has to run before this choice
    // or it would overwrite it.
    EnsureInitialized();
    SetDisplayUnit(inches);
    LoadSettings(false);
}

double CMarginsPage::ToDisplay(double inches) const
{
    return m_inches ? inches : inches * kCentimetresPerInch;
}

double CMarginsPage::ToInches(double shown) const
{
    return m_inches ? shown : shown / kCentimetresPerInch;
}

// The upper bound is a third of the paper. For paper 8.5 inches wide that is 2.8333 inches, or
// 7.1967 in centimetres.
void CMarginsPage::Bounds(int index, double& minimum, double& maximum)
{
    CDRect low;
    CDRect high;
    m_settings.GetMinMargins(low);
    m_settings.GetMaxMargins(high);
    minimum = ToDisplay(Side(low, index));
    maximum = ToDisplay(Side(high, index));
}

// Typed values are tested against these bounds: an upper bound of 7.1967 becomes 7.20, so a typed
// 7.20 is accepted.
void CMarginsPage::RoundedBounds(int index, double& minimum, double& maximum)
{
    Bounds(index, minimum, maximum);
    minimum = RoundTwoDecimals(minimum);
    maximum = RoundTwoDecimals(maximum);
}

// Margins are stored as a whole rectangle, so the other three sides are read first and written
// back as they were.
void CMarginsPage::StoreMargin(int index, double inches)
{
    CDRect margins;
    m_settings.GetMargins(margins);
    Side(margins, index) = inches;
    m_settings.SetMargins(margins);
}

void CMarginsPage::RedrawPreview()
{
    m_preview->RecalcLayout();
    m_preview->update();
}

void CMarginsPage::WriteEdit(int index, double value)
{
    {
        // The signal is blocked and the handler called by hand, so it runs exactly once, even when
        // the text stays the same and textChanged would not fire.
        const QSignalBlocker quiet(Edit(index));
        Edit(index)->SetValue(value);
    }
    OnEditChange(index);
}

void CMarginsPage::OnEditChange(int index)
{
    // During a spin SetMargin stores the value and redraws by itself.
    if (m_spinning) {
        return;
    }
    const double value = Edit(index)->GetValue();
    double minimum = 0.0;
    double maximum = 0.0;
    RoundedBounds(index, minimum, maximum);
    // A value out of range stays in the edit and is not stored; leaving the tab reports it.
    if (value < minimum - kTolerance || value > maximum + kTolerance) {
        return;
    }
    StoreMargin(index, ToInches(value));
    RedrawPreview();
}

void CMarginsPage::SetMargin(int index, double value, bool redraw)
{
    double minimum = 0.0;
    double maximum = 0.0;
    Bounds(index, minimum, maximum);
    // Clamped to the unrounded bounds. The minimum is applied last, so it wins if the two bounds
    // ever cross.
    value = std::max(std::min(value, maximum), minimum);
    WriteEdit(index, value);
    // Puts the clamped value itself into the settings, in place of what the edit gave back. During
    // a spin this is the only store.
    StoreMargin(index, ToInches(value));
    if (redraw) {
        RedrawPreview();
    }
}

void CMarginsPage::Spin(int index, int delta)
{
    m_spinning = true;
    // The step is subtracted, so a delta of -1 turns 1.00 inch into 1.025, and 2.54 cm into
    // 2.6035.
    const double step = ToDisplay(delta * kSpinStep);
    if (step != 0.0) {
        SetMargin(index, Edit(index)->GetValue() - step, true);
    }
    m_spinning = false;
}

void CMarginsPage::OnMarginMoved(int index)
{
    const double value = ToDisplay(m_preview->GetTrackedValue());
    // A tracked value of zero or less is ignored. The false leaves out only SetMargin's own
    // redraw; OnEditChange still redraws when it accepts the value.
    if (value > 0.0) {
        SetMargin(index, value, false);
    }
}

void CMarginsPage::SetActiveMarker(int kind, bool focusEdit)
{
    // Only moves the focus. The FocusIn event then comes back through eventFilter with focusEdit
    // false, and that call changes the marker.
    if (focusEdit) {
        if (kind >= kMarkerLeft && kind <= kMarkerBottom) {
            Edit(kind - kMarkerLeft)->setFocus(Qt::MouseFocusReason);
        }
        return;
    }
    m_previousMarker = m_activeMarker;
    // A kind that is not one of the four margin lines clears the active marker.
    m_activeMarker = kind >= kMarkerLeft && kind <= kMarkerBottom ? kind : kMarkerNone;
    if (m_preview != nullptr) {
        m_preview->RedrawActiveMarker();
    }
}

bool CMarginsPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int index = 0; index < kPageMarginCount; ++index) {
            if (watched == Edit(index)) {
                SetActiveMarker(kMarkerLeft + index, false);
            }
        }
    }
    // The event is only observed; the base class decides whether it goes on to the edit.
    return CBasePageSetupPage::eventFilter(watched, event);
}

void CMarginsPage::OnUseMinimumClicked()
{
    m_settings.SetUseMinMargins(m_useMinimum->isChecked());
    UpdateEnabling();
}

void CMarginsPage::UpdateEnabling()
{
    const bool useMinimum = m_useMinimum->isChecked();
    // With the minimum margins in use GetMargins returns those, so the edits are rewritten to show
    // what applies before they are disabled.
    if (useMinimum) {
        m_preview->RecalcLayout();
        CDRect shown;
        m_settings.GetMargins(shown);
        for (int index = 0; index < kPageMarginCount; ++index) {
            WriteEdit(index, ToDisplay(Side(shown, index)));
        }
    }
    m_preview->setEnabled(!useMinimum);
    for (CDblEd* edit : m_edits) {
        edit->setEnabled(!useMinimum);
    }
    m_preview->update();
}

void CMarginsPage::LoadSettings(bool all)
{
    m_preview->RecalcLayout();
    CDRect shown;
    m_settings.GetMargins(shown);
    for (int index = 0; index < kPageMarginCount; ++index) {
        WriteEdit(index, ToDisplay(Side(shown, index)));
    }
    m_useMinimum->setChecked(m_settings.GetUseMinMargins());
    // Callers that pass false, such as UseInches, keep centring ticks that are not saved yet.
    if (all && Owner() != nullptr) {
        const PageSettings& page = Owner()->GetPageSettings();
        m_centreHorizontally->setChecked(page.centreHorizontally);
        m_centreVertically->setChecked(page.centreVertically);
    }
    UpdateEnabling();
}

bool CMarginsPage::SaveSettings()
{
    // Centring is stored before the margins are checked, so it is kept even when the check fails.
    if (Owner() != nullptr) {
        PageSettings& page = Owner()->GetPageSettings();
        page.centreHorizontally = m_centreHorizontally->isChecked();
        page.centreVertically = m_centreVertically->isChecked();
    }
    for (int index = 0; index < kPageMarginCount; ++index) {
        const double value = Edit(index)->GetValue();
        double minimum = 0.0;
        double maximum = 0.0;
        RoundedBounds(index, minimum, maximum);
        if (value < minimum - kTolerance || value > maximum + kTolerance) {
            // The first bad side in the order left, top, right, bottom is noted and reported;
            // later ones are not looked at.
            SetFailedControl(Edit(index));
            ShowPageSetupMessage(window(), RangeMessage(minimum, maximum));
            return false;
        }
    }
    return true;
}

}  // namespace ywx
