/*
 * Builds the controls of the page tab and carries values between them and the owner's
 * PageSettings. OnInitDialog fills the paper list and then loads the settings into the controls;
 * m_loading is set meanwhile so that the edits' change handlers stay quiet. A click on an
 * orientation or a newly chosen paper goes straight into the settings and on through
 * ApplyPaperAndOrientation, which updates the printer settings, reads the page metrics back and
 * has the owner refresh its pages. The other values wait in the controls until SaveSettings has
 * checked the number edits and copies them over.
 */
#include "print/CPageSetupPage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMetaObject>
#include <QRadioButton>
#include <vector>

#include "print/CDigitalEdit.h"
#include "print/CSpinButton.h"
#include "print/IPageSetupPagesOwner.h"
#include "print/PageSetupControls.h"
#include "print/PageSetupPictures.h"
#include "text/page/CPrintDataCopy.h"
#include "text/page/PageSettings.h"

namespace ywx {

namespace {

// The code travels as the combo entry's item data and ends up in PageSettings::paperCode; the name
// is display text.
struct SFixedPaper {
    const char* name;
    int code;
};

// The papers offered when no printer can be asked.
const SFixedPaper kFixedPapers[] = {
    {"Letter (8.5 x 11 in)", 1}, {"A4 (21 x 29.7 cm)", 9},  {"Legal (8.5 x 14 in)", 5},
    {"A3 (29.7 x 42 cm)", 8},    {"B4 (25 x 35.4 cm)", 12}, {"B5 (18.2 x 25.7 cm)", 13},
};

// A printer's paper name holds at most this many characters.
constexpr qsizetype kPaperNameLength = 64;

// The text repeats the range 1 to 999 that the constructor gives m_masterEdit, so the two must
// change together.
const char kMasterRangeMessage[] =
    "Master page element scaling must be between 1 and 999 percent actual size.";

QLabel* AddLabel(QWidget* parent, const QString& text, int id, const QRect& units)
{
    auto* label = new QLabel(text, parent);
    PlaceControl(label, id, units);
    return label;
}

void AddLine(QWidget* parent, int id, int top)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    PlaceControl(line, id, QRect(5, top, 247, 1));
}

// Works for control classes whose constructor takes a text and a parent, as QRadioButton and
// QCheckBox do. The parent owns the new control.
template <typename T>
T* Add(QWidget* parent, const QString& text, int id, const QRect& units)
{
    auto* control = new T(text, parent);
    PlaceControl(control, id, units);
    return control;
}

// Fits a number edit and its spin button into one rectangle by giving the last 10 units of the
// width to the spin. For units (76, 62, 41, 13) the edit gets x 76 and width 31, the spin x 107
// and width 10.
CDigitalEdit* AddNumber(QWidget* parent, int value, int minimum, int maximum, int id, int spinId,
                        const QRect& units, CSpinButton** spinOut = nullptr)
{
    auto* edit = new CDigitalEdit(value, minimum, maximum, parent);
    PlaceControl(edit, id, QRect(units.x(), units.y(), units.width() - 10, units.height()));
    // The constructor connects textChanged after this, so the starting text does not select a
    // scaling mode.
    edit->setText(QString::number(value));
    auto* spin = new CSpinButton(parent);
    PlaceControl(spin, spinId,
                 QRect(units.x() + units.width() - 10, units.y(), 10, units.height()));
    edit->SetBuddySpin(spin);
    if (spinOut != nullptr) {
        *spinOut = spin;
    }
    return edit;
}

}  // namespace

// Qt's default tab order follows the order of creation, so a new control belongs at its place in
// this sequence. The signals are connected last, when the controls they use exist.
CPageSetupPage::CPageSetupPage(QWidget* parent)
    : CBasePageSetupPage(QStringLiteral("Page"), kTemplateId, parent)
{
    AddLabel(this, QStringLiteral("Orientation"), kOrientationHeader, QRect(5, 4, 40, 9));
    AddLine(this, 0, 16);
    auto* portraitIcon = AddLabel(this, QString(), kPortraitIcon, QRect(19, 22, 20, 20));
    m_portrait =
        Add<QRadioButton>(this, QStringLiteral("Por&trait"), kPortraitRadio, QRect(47, 27, 51, 10));
    auto* landscapeIcon = AddLabel(this, QString(), kLandscapeIcon, QRect(111, 22, 20, 20));
    m_landscape = Add<QRadioButton>(this, QStringLiteral("&Landscape"), kLandscapeRadio,
                                    QRect(143, 27, 51, 10));
    portraitIcon->setPixmap(OrientationPicture(false, portraitIcon->size()));
    landscapeIcon->setPixmap(OrientationPicture(true, landscapeIcon->size()));
    // Radio buttons with the same parent exclude one another in Qt. The three button groups split
    // the six on this page into independent pairs; without them, choosing a scaling mode would
    // clear the orientation.
    auto* orientation = new QButtonGroup(this);
    orientation->addButton(m_portrait);
    orientation->addButton(m_landscape);

    AddLabel(this, QStringLiteral("Scaling"), kScalingHeader, QRect(7, 45, 25, 10));
    AddLine(this, 0, 57);
    m_adjust =
        Add<QRadioButton>(this, QStringLiteral("&Adjust to:"), kAdjustRadio, QRect(22, 62, 51, 12));
    m_adjustEdit = AddNumber(this, 100, 10, 400, kAdjustEdit, kAdjustSpin, QRect(76, 62, 41, 13));
    AddLabel(this, QStringLiteral("% actual size"), 13118, QRect(121, 64, 60, 8));
    m_fit = Add<QRadioButton>(this, QStringLiteral("&Fit to:"), kFitRadio, QRect(22, 82, 33, 12));
    m_wideEdit = AddNumber(this, 1, 1, 100, kWideEdit, kWideSpin, QRect(76, 82, 41, 13));
    m_wideLabel = AddLabel(this, QStringLiteral("Page(s) &wide by"), 12887, QRect(121, 84, 52, 8));
    m_tallEdit = AddNumber(this, 1, 1, 100, kTallEdit, kTallSpin, QRect(174, 82, 41, 13));
    m_tallLabel = AddLabel(this, QStringLiteral("tall"), 12888, QRect(219, 84, 20, 8));
    auto* scaling = new QButtonGroup(this);
    scaling->addButton(m_adjust);
    scaling->addButton(m_fit);
    m_uniformSubCharts = Add<QCheckBox>(this, QStringLiteral("&Uniform scaling for all sub-charts"),
                                        kUniformSubChartsCheck, QRect(76, 102, 167, 13));
    m_uniformMaster =
        Add<QCheckBox>(this, QStringLiteral("U&niform scaling for all master page elements"),
                       kUniformMasterCheck, QRect(76, 115, 167, 13));
    AddLabel(this, QStringLiteral("&Scale to:"), 13119, QRect(86, 133, 34, 8));
    m_masterEdit = AddNumber(this, 100, 1, 999, kMasterEdit, kMasterSpin, QRect(122, 131, 41, 13),
                             &m_masterSpin);
    AddLabel(this, QStringLiteral("% actual size"), 13120, QRect(167, 133, 60, 8));
    m_overlap = Add<QCheckBox>(this, QStringLiteral("&Include an overlap between chart pages"),
                               kOverlapCheck, QRect(22, 151, 216, 11));
    m_comments = Add<QCheckBox>(this, QStringLiteral("Print co&mments as displayed on charts"),
                                kCommentsCheck, QRect(22, 163, 216, 11));
    AddLine(this, 0, 181);
    AddLabel(this, QStringLiteral("Paper si&ze:"), 13121, QRect(7, 192, 50, 8));
    m_paper = new QComboBox(this);
    PlaceControl(m_paper, kPaperCombo, QRect(59, 190, 191, 14));
    AddLabel(this, QStringLiteral("Page order"), kPageOrderHeader, QRect(5, 212, 38, 10));
    AddLine(this, kPageOrderLine, 224);
    m_downThenOver = Add<QRadioButton>(this, QStringLiteral("&Down, then Over"), kDownThenOverRadio,
                                       QRect(22, 229, 69, 14));
    m_overThenDown = Add<QRadioButton>(this, QStringLiteral("&Over, then Down"), kOverThenDownRadio,
                                       QRect(22, 245, 69, 14));
    auto* order = new QButtonGroup(this);
    order->addButton(m_downThenOver);
    order->addButton(m_overThenDown);
    m_pageOrderPicture = AddLabel(this, QString(), kPageOrderPicture, QRect(107, 229, 49, 30));

    connect(m_adjustEdit, &QLineEdit::textChanged, this, [this] { OnAdjustTextChanged(); });
    connect(m_wideEdit, &QLineEdit::textChanged, this, [this] { OnPagesTextChanged(); });
    connect(m_tallEdit, &QLineEdit::textChanged, this, [this] { OnPagesTextChanged(); });
    // The clicked signal comes from the user's clicks and not from setChecked, so LoadSettings can
    // set the buttons without running these handlers.
    connect(m_adjust, &QRadioButton::clicked, this, [this] { EnableUniformOptions(false); });
    connect(m_fit, &QRadioButton::clicked, this, [this] { EnableUniformOptions(true); });
    connect(m_uniformMaster, &QCheckBox::clicked, this, [this] {
        m_masterEdit->setEnabled(m_uniformMaster->isChecked());
        m_masterSpin->update();
    });
    // Each lambda keeps its own copy of the edit pointer. BuddySpin is used unchecked here, which
    // relies on AddNumber having attached a spin to each of the four edits.
    for (CDigitalEdit* edit : {m_adjustEdit, m_wideEdit, m_tallEdit, m_masterEdit}) {
        edit->BuddySpin()->SetDeltaHandler([this, edit](int delta) { SpinEdit(edit, delta); });
    }
    connect(m_downThenOver, &QRadioButton::clicked, this, [this] { SetPageOrderPicture(false); });
    connect(m_overThenDown, &QRadioButton::clicked, this, [this] { SetPageOrderPicture(true); });
    connect(m_portrait, &QRadioButton::clicked, this, [this] { OnOrientationClicked(false); });
    connect(m_landscape, &QRadioButton::clicked, this, [this] { OnOrientationClicked(true); });
    // The choice is handled once the list has closed.
    connect(m_paper, &QComboBox::activated, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { OnPaperChosen(); }, Qt::QueuedConnection);
    });
}

// The paper list must be filled before LoadSettings, because SelectPaper looks for the paper among
// its entries.
void CPageSetupPage::OnInitDialog()
{
    CBasePageSetupPage::OnInitDialog();
    FillPaperList();
    m_masterEdit->SetRangeMessage(QString::fromLatin1(kMasterRangeMessage));
    LoadSettings(true);
    // The labels after the page counts sit one pixel higher, level with the edits' text.
    m_wideLabel->move(m_wideLabel->pos() - QPoint(0, 1));
    m_tallLabel->move(m_tallLabel->pos() - QPoint(0, 1));
}

// Takes the names and codes from the printer settings if the owner has device names and the names
// can be read, and otherwise falls back to kFixedPapers. Without an owner the code searched for is
// 0.
void CPageSetupPage::FillPaperList()
{
    IPageSetupPagesOwner* owner = Owner();
    const int current = owner ? owner->GetPageSettings().paperCode : 0;
    QStringList names;
    const bool named = owner != nullptr && owner->GetDevNames() != nullptr &&
                       owner->GetDevMode().GetPaperNames(names);
    m_paper->clear();
    if (!named) {
        for (const SFixedPaper& paper : kFixedPapers) {
            m_paper->addItem(QString::fromLatin1(paper.name), paper.code);
        }
    } else {
        std::vector<int16_t> codes;
        // Names and codes are paired by index, so lists of different length cannot be used. The
        // combo then stays empty and disabled, and SaveSettings keeps the old paperCode because
        // there is no current index.
        if (!owner->GetDevMode().GetPaperCodes(codes) ||
            codes.size() != static_cast<size_t>(names.size())) {
            m_paper->setEnabled(false);
            return;
        }
        for (qsizetype i = 0; i < names.size(); ++i) {
            // A blank name is skipped without shifting the rest, as the code is taken by the same
            // index i.
            const QString name = names[i].left(kPaperNameLength);
            if (!name.isEmpty()) {
                m_paper->addItem(name, int{codes[static_cast<size_t>(i)]});
            }
        }
    }
    // In the fixed list code 9 is found at index 1, the A4 entry. A code that is not listed gives
    // -1 and selects the first entry, while an empty list is left without a selection.
    const int at = m_paper->findData(current);
    m_paper->setCurrentIndex(at >= 0 ? at : (m_paper->count() > 0 ? 0 : -1));
}

// A code missing from the list leaves the current selection as it is.
void CPageSetupPage::SelectPaper(int paperCode)
{
    const int at = m_paper->findData(paperCode);
    if (at >= 0) {
        m_paper->setCurrentIndex(at);
    }
}

// The uniform options can be changed in fit-to-pages mode, and the master edit needs its checkbox
// ticked as well. Disabling does not clear the ticks, so switching to the percentage and back
// restores the same choices.
void CPageSetupPage::EnableUniformOptions(bool fitToPages)
{
    m_uniformSubCharts->setEnabled(fitToPages);
    m_uniformMaster->setEnabled(fitToPages);
    m_masterEdit->setEnabled(fitToPages && m_uniformMaster->isChecked());
}

void CPageSetupPage::OnAdjustTextChanged()
{
    // LoadSettings also changes the text; without this check a loaded value would pick the mode as
    // if the user had typed it.
    if (m_loading) {
        return;
    }
    // The button group unchecks m_fit in turn. No clicked signal follows from setChecked, so the
    // uniform options have to be switched here as well.
    m_adjust->setChecked(true);
    EnableUniformOptions(false);
}

void CPageSetupPage::OnPagesTextChanged()
{
    if (m_loading) {
        return;
    }
    m_fit->setChecked(true);
    EnableUniformOptions(true);
}

// The sign of the delta sets the direction and its size is ignored: -1 and -3 both step up by one,
// 1 and 3 both step down by one.
void CPageSetupPage::SpinEdit(CDigitalEdit* edit, int delta)
{
    if (delta < 0) {
        edit->SpinUp(1);
    } else {
        edit->SpinDown(1);
    }
}

// Sets the bitmap id together with the picture, since PageOrderBitmap reports the id as what is
// shown.
void CPageSetupPage::SetPageOrderPicture(bool overThenDown)
{
    m_pageOrderBitmap = overThenDown ? kOverThenDownBitmap : kDownThenOverBitmap;
    m_pageOrderPicture->setPixmap(PageOrderPicture(overThenDown, m_pageOrderPicture->size()));
}

// The order matters: the printer settings take the new paper and orientation first, then the
// metrics are read from them into the same PageSettings, and the pages are refreshed last so that
// they load the final values.
void CPageSetupPage::ApplyPaperAndOrientation()
{
    IPageSetupPagesOwner* owner = Owner();
    if (owner == nullptr) {
        return;
    }
    PageSettings& page = owner->GetPageSettings();
    owner->GetDevMode().ApplyPageSetupToDevMode(page);
    GetPrinterPageMetrics(owner->GetDevMode(), page, nullptr);
    owner->RefreshPages();
}

void CPageSetupPage::OnOrientationClicked(bool landscape)
{
    if (Owner() == nullptr) {
        return;
    }
    // Stored before the call, because ApplyPaperAndOrientation hands the whole PageSettings to the
    // printer settings.
    Owner()->GetPageSettings().landscape = landscape;
    ApplyPaperAndOrientation();
}

void CPageSetupPage::OnPaperChosen()
{
    if (Owner() == nullptr || m_paper->currentIndex() < 0) {
        return;
    }
    PageSettings& page = Owner()->GetPageSettings();
    const int code = m_paper->currentData().toInt();
    // Picking the paper already in use leaves the printer settings and the other pages untouched.
    if (code == page.paperCode) {
        return;
    }
    page.paperCode = static_cast<int16_t>(code);
    ApplyPaperAndOrientation();
}

// With all false just the orientation and the paper are reloaded, so scaling values, ticks and
// page order that the user has changed but not yet saved stay in the controls.
void CPageSetupPage::LoadSettings(bool all)
{
    if (Owner() == nullptr) {
        return;
    }
    const PageSettings& page = Owner()->GetPageSettings();
    m_loading = true;
    (page.landscape ? m_landscape : m_portrait)->setChecked(true);
    SelectPaper(page.paperCode);
    if (all) {
        m_adjustEdit->SetValue(page.scalePercent);
        m_wideEdit->SetValue(page.pagesWide);
        m_tallEdit->SetValue(page.pagesTall);
        m_overlap->setChecked(page.overlapPages);
        m_comments->setChecked(page.printComments);
        (page.fitToPages ? m_fit : m_adjust)->setChecked(true);
        m_masterEdit->SetValue(page.masterElementScalePercent);
        m_uniformSubCharts->setChecked(page.uniformSubChartScaling);
        m_uniformMaster->setChecked(page.uniformMasterElementScaling);
        // Must follow the setting of m_uniformMaster, whose tick decides whether the master edit
        // is enabled.
        EnableUniformOptions(page.fitToPages);
        (page.overThenDown ? m_overThenDown : m_downThenOver)->setChecked(true);
        SetPageOrderPicture(page.overThenDown);
    }
    m_loading = false;
}

// Checks the edits before the first write, so a failed check leaves the settings unchanged. The
// failing edit is recorded with SetFailedControl; a missing owner returns false without recording
// one.
bool CPageSetupPage::SaveSettings()
{
    if (Owner() == nullptr) {
        return false;
    }
    std::vector<CDigitalEdit*> checked = {m_adjustEdit, m_wideEdit, m_tallEdit};
    // A disabled master edit is left out, since the user could not correct a value there.
    if (m_masterEdit->isEnabled()) {
        checked.push_back(m_masterEdit);
    }
    for (CDigitalEdit* edit : checked) {
        if (!edit->Validate(true)) {
            SetFailedControl(edit);
            return false;
        }
    }
    PageSettings& page = Owner()->GetPageSettings();
    page.scalePercent = static_cast<int16_t>(m_adjustEdit->Value());
    page.pagesWide = m_wideEdit->Value();
    page.pagesTall = m_tallEdit->Value();
    page.fitToPages = m_fit->isChecked();
    page.uniformSubChartScaling = m_uniformSubCharts->isChecked();
    page.uniformMasterElementScaling = m_uniformMaster->isChecked();
    // With the option off, the percentage stored earlier is kept.
    if (page.uniformMasterElementScaling) {
        page.masterElementScalePercent = static_cast<int16_t>(m_masterEdit->Value());
    }
    page.overlapPages = m_overlap->isChecked();
    page.overThenDown = m_overThenDown->isChecked();
    page.printComments = m_comments->isChecked();
    page.landscape = m_landscape->isChecked();
    // An empty combo has index -1 and no item data to read, so the paper code stays.
    if (m_paper->currentIndex() >= 0) {
        page.paperCode = static_cast<int16_t>(m_paper->currentData().toInt());
    }
    return true;
}

}  // namespace ywx
