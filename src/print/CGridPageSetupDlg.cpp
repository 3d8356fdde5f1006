/*
 * Lets the user choose the orientation and paper of a grid's print job. RunGridPageSetup copies
 * the settings into the dialog, runs it and writes the choice back only on OK. OnInitDialog builds
 * the controls, fills the paper list from the holder's printer settings and only then connects the
 * handlers that track the user's choices in m_paperCode and m_landscape.
 */
#include "print/CGridPageSetupDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <optional>
#include <vector>

#include "print/PageSetupControls.h"
#include "print/PageSetupPictures.h"
#include "text/page/CPrintDataCopy.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/PrinterSettings.h"
#include "ui/dialogs/DialogUnits.h"

namespace ywx {

namespace {

// A printer's paper name holds at most this many characters.
constexpr qsizetype kPaperNameLength = 64;

void AddLine(QWidget* parent, int top)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    PlaceControl(line, 0, QRect(7, top, 246, 1));
}

}  // namespace

// The holder is not owned and is read when the paper list is filled, so it must still exist then.
CGridPageSetupDlg::CGridPageSetupDlg(IPrintDataHolder* holder, int helpContextId, QWidget* parent)
    : CQVDialog(parent, QString()), m_holder(holder), m_helpContextId(helpContextId)
{
    setWindowTitle(QStringLiteral("Page Setup"));
}

void CGridPageSetupDlg::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    // The template's size is in dialog units, which MapDialogRect turns into pixels.
    resize(MapDialogRect(*this, QRect(0, 0, 260, 102)).size());
    auto* header = new QLabel(QStringLiteral("Orientation"), this);
    PlaceControl(header, 0, QRect(7, 7, 40, 8));
    AddLine(this, 17);
    auto* portraitIcon = new QLabel(this);
    PlaceControl(portraitIcon, kPortraitIcon, QRect(21, 25, 20, 20));
    portraitIcon->setPixmap(OrientationPicture(false, portraitIcon->size()));
    m_portrait = new QRadioButton(QStringLiteral("Por&trait"), this);
    PlaceControl(m_portrait, kPortraitRadio, QRect(49, 30, 51, 10));
    auto* landscapeIcon = new QLabel(this);
    PlaceControl(landscapeIcon, kLandscapeIcon, QRect(113, 25, 20, 20));
    landscapeIcon->setPixmap(OrientationPicture(true, landscapeIcon->size()));
    m_landscapeRadio = new QRadioButton(QStringLiteral("&Landscape"), this);
    PlaceControl(m_landscapeRadio, kLandscapeRadio, QRect(145, 30, 51, 10));
    AddLine(this, 52);
    auto* paperLabel = new QLabel(QStringLiteral("Paper si&ze:"), this);
    PlaceControl(paperLabel, 0, QRect(7, 62, 40, 8));
    m_paper = new QComboBox(this);
    PlaceControl(m_paper, kPaperCombo, QRect(49, 61, 204, 14));
    paperLabel->setBuddy(m_paper);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    PlaceControl(ok, kOkButton, QRect(135, 81, 57, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    PlaceControl(cancel, kCancelButton, QRect(196, 81, 57, 14));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // This runs before the combo's change signal is connected; otherwise adding the first paper
    // would overwrite m_paperCode before findData looks for it.
    FillPaperList();
    (m_landscape ? m_landscapeRadio : m_portrait)->setChecked(true);
    // clicked, unlike toggled, is not emitted by setChecked, so neither the initial selection nor
    // the calls in OnOrientationClicked trigger these handlers.
    connect(m_portrait, &QRadioButton::clicked, this, [this] { OnOrientationClicked(false); });
    connect(m_landscapeRadio, &QRadioButton::clicked, this, [this] { OnOrientationClicked(true); });
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when the combo has no current paper; the last code is then kept.
        if (index >= 0) {
            m_paperCode = m_paper->itemData(index).toInt();
        }
    });
}

void CGridPageSetupDlg::FillPaperList()
{
    std::optional<CPrinterSettings> settings;
    if (m_holder != nullptr) {
        if (const CPrinterSettings* current = m_holder->GetPrintData()) {
            settings = *current;
        }
    }
    const CPrintDataCopy printer(std::move(settings));
    QStringList names;
    std::vector<int16_t> codes;
    // Names and codes are parallel lists matched by position. If the lengths differ a name could
    // get the wrong code, so then, or when either list is unavailable, the combo is disabled and
    // m_paperCode stays as set.
    if (!printer.GetPaperNames(names) || !printer.GetPaperCodes(codes) ||
        codes.size() != static_cast<size_t>(names.size())) {
        m_paper->setEnabled(false);
        return;
    }
    m_paper->clear();
    for (qsizetype i = 0; i < names.size(); ++i) {
        m_paper->addItem(names[i].left(kPaperNameLength), int{codes[static_cast<size_t>(i)]});
    }
    const int at = m_paper->findData(m_paperCode);
    // Showing the first paper when the code is not offered changes the code only if the user
    // chooses a paper.
    m_paper->setCurrentIndex(at >= 0 ? at : 0);
}

void CGridPageSetupDlg::OnOrientationClicked(bool landscape)
{
    if (!isVisible()) {
        return;
    }
    m_landscape = landscape;
    m_portrait->setChecked(!landscape);
    m_landscapeRadio->setChecked(landscape);
}

bool RunGridPageSetup(IPrintDataHolder* holder, int helpContextId, QWidget* parent,
                      CPrinterSettings& settings)
{
    CGridPageSetupDlg dialog(holder, helpContextId, parent);
    // Both values go in before exec because OnInitDialog selects the paper and the radio button
    // from them.
    dialog.SetPaperCode(settings.paperCode);
    dialog.SetLandscape(settings.orientation == CPrinterSettings::kLandscape);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    // The code goes back even if the list did not offer it: a code of 300 not in the list shows
    // the first paper, but OK without a choice writes 300 again.
    settings.paperCode = static_cast<int16_t>(dialog.PaperCode());
    settings.orientation =
        dialog.IsLandscape() ? CPrinterSettings::kLandscape : CPrinterSettings::kPortrait;
    // Or-ing keeps the flags of fields that were set earlier.
    settings.fields |= CPrinterSettings::kFieldPaperCode | CPrinterSettings::kFieldOrientation;
    return true;
}

}  // namespace ywx
