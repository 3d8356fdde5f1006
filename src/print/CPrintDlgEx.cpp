/*
 * Builds the print dialog's controls in the constructor, fills them from private copies of the
 * range and printer settings when the dialog initialises, and writes the choices back to those
 * copies on OK. The setters therefore belong between construction and running the dialog. The page
 * list and the All and Pages buttons follow each other through signal handlers, and m_updating
 * mutes the list's handler while code, not the user, changes the text. Choosing a printer or
 * editing its properties replaces m_settings at once; m_closedAfterChange then decides whether
 * Cancel still ends the dialog as accepted.
 */
#include "print/CPrintDlgEx.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "print/CPrintRangeEdit.h"
#include "print/PageListText.h"
#include "print/PrintMessages.h"
#include "text/page/IPrintDataHolder.h"
#include "text/page/XPrinterSystem.h"
#include "util/StringTable.h"

namespace ywx {

namespace {

constexpr int kStrInvalidRange = 12194;
constexpr int kStrClose = 12231;

QString Tr(const char* text)
{
    return QCoreApplication::translate("CPrintDlgEx", text);
}

// A state outside the four known ones gives an empty text, so the status row stays blank.
QString StateText(const QPrinterInfo& info)
{
    switch (info.state()) {
        case QPrinter::Idle:
            return Tr("Ready");
        case QPrinter::Active:
            return Tr("Printing");
        case QPrinter::Aborted:
            return Tr("Aborted");
        case QPrinter::Error:
            return Tr("Error");
    }
    return {};
}

}  // namespace

// Only builds the controls; their values are set in OnInitDialog, after the caller has used the
// setters. Without a holder or its print data, m_settings keeps its defaults even when
// takePrinterFromApp is set.
CPrintDlgEx::CPrintDlgEx(const PrintRange& range, bool simple, bool selectionAllowed,
                         bool takePrinterFromApp, QWidget* parent)
    : CQVDialog(parent), m_range(range), m_simple(simple), m_selectionAllowed(selectionAllowed)
{
    setWindowTitle(Tr("Print"));
    if (takePrinterFromApp) {
        if (IPrintDataHolder* holder = GetPrintDataHolder()) {
            holder->EnsurePrinter();
            if (const CPrinterSettings* current = holder->GetPrintData()) {
                m_settings = *current;
            }
        }
    }
    BuildControls();
}

CPrintDlgEx::~CPrintDlgEx() = default;

// A simple dialog skips the print-what group, so its radio buttons, m_linkedDocuments and m_arrows
// stay null. Code that touches them has to check m_simple or the pointer first.
void CPrintDlgEx::BuildControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* printerGroup = new QGroupBox(Tr("Printer"), this);
    auto* printerGrid = new QGridLayout(printerGroup);
    m_printer = new QComboBox(printerGroup);
    auto* nameLabel = new QLabel(Tr("&Name:"), printerGroup);
    nameLabel->setBuddy(m_printer);
    m_properties = new QPushButton(Tr("&Properties..."), printerGroup);
    m_status = new QLabel(printerGroup);
    m_type = new QLabel(printerGroup);
    m_where = new QLabel(printerGroup);
    m_comment = new QLabel(printerGroup);
    m_printToFile = new QCheckBox(Tr("Print to fi&le"), printerGroup);
    printerGrid->addWidget(nameLabel, 0, 0);
    printerGrid->addWidget(m_printer, 0, 1);
    printerGrid->addWidget(m_properties, 0, 2);
    const std::pair<const char*, QLabel*> details[] = {
        {"Status:", m_status}, {"Type:", m_type}, {"Where:", m_where}, {"Comment:", m_comment}};
    int row = 1;
    for (const auto& [caption, label] : details) {
        // Printer descriptions come from the system; as plain text, any markup characters in them
        // are shown literally.
        label->setTextFormat(Qt::PlainText);
        printerGrid->addWidget(new QLabel(Tr(caption), printerGroup), row, 0);
        printerGrid->addWidget(label, row, 1);
        ++row;
    }
    // The loop leaves row at 5 after filling rows 1 to 4, so row - 1 puts the check box beside the
    // last detail, the comment.
    printerGrid->addWidget(m_printToFile, row - 1, 2);
    layout->addWidget(printerGroup);

    auto* middle = new QHBoxLayout;
    m_rangeGroup = new QGroupBox(Tr("Print range"), this);
    auto* rangeGrid = new QGridLayout(m_rangeGroup);
    m_all = new QRadioButton(Tr("&All"), m_rangeGroup);
    m_pages = new QRadioButton(Tr("Pa&ges"), m_rangeGroup);
    m_pageList = new CPrintRangeEdit(m_rangeGroup);
    m_hint = new QLabel(
        Tr("Enter pages numbers and/or page ranges separated by commas. For example, 1,3,5-12"),
        m_rangeGroup);
    m_hint->setWordWrap(true);
    auto* rangeButtons = new QButtonGroup(this);
    rangeButtons->addButton(m_all);
    rangeButtons->addButton(m_pages);
    rangeGrid->addWidget(m_all, 0, 0, 1, 2);
    rangeGrid->addWidget(m_pages, 1, 0);
    rangeGrid->addWidget(m_pageList, 1, 1);
    rangeGrid->addWidget(m_hint, 2, 0, 1, 2);
    middle->addWidget(m_rangeGroup);

    auto* copiesGroup = new QGroupBox(Tr("Copies"), this);
    auto* copiesGrid = new QGridLayout(copiesGroup);
    m_copiesEdit = new QSpinBox(copiesGroup);
    m_copiesEdit->setRange(1, kMostCopies);
    auto* copiesLabel = new QLabel(Tr("Number of &copies:"), copiesGroup);
    copiesLabel->setBuddy(m_copiesEdit);
    m_collate = new QCheckBox(Tr("C&ollate"), copiesGroup);
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addWidget(m_copiesEdit, 0, 1);
    copiesGrid->addWidget(m_collate, 1, 0, 1, 2);
    middle->addWidget(copiesGroup);
    layout->addLayout(middle);

    if (!m_simple) {
        m_whatGroup = new QGroupBox(Tr("Print what"), this);
        auto* whatGrid = new QGridLayout(m_whatGroup);
        m_entireProject = new QRadioButton(Tr("Entire P&roject"), m_whatGroup);
        m_currentChart = new QRadioButton(Tr("Current Char&t"), m_whatGroup);
        m_activeSubChart = new QRadioButton(Tr("Active &Sub-chart"), m_whatGroup);
        m_selection = new QRadioButton(Tr("S&election"), m_whatGroup);
        auto* whatButtons = new QButtonGroup(this);
        int at = 0;
        // Lays the four buttons out two to a row: the third has at = 2 and lands in row 1, column
        // 0.
        for (QRadioButton* radio :
             {m_entireProject, m_currentChart, m_activeSubChart, m_selection}) {
            whatButtons->addButton(radio);
            whatGrid->addWidget(radio, at / 2, at % 2);
            ++at;
            // The clicked signal comes from the user's clicks but not from setChecked, which is
            // why OnInitDialog calls OnPrintWhat itself.
            connect(radio, &QRadioButton::clicked, this, [this] { OnPrintWhat(); });
        }
        m_linkedDocuments = new QCheckBox(Tr("Print all linked &documents"), m_whatGroup);
        m_arrows = new QCheckBox(Tr("Include na&vigation arrows"), m_whatGroup);
        whatGrid->addWidget(m_linkedDocuments, 2, 0, 1, 2);
        whatGrid->addWidget(m_arrows, 3, 0, 1, 2);
        layout->addWidget(m_whatGroup);
    }

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_ok->setText(Tr("OK"));
    m_cancel->setText(Tr("Cancel"));
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintDlgEx::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintDlgEx::reject);
    layout->addWidget(buttons);

    connect(m_all, &QRadioButton::clicked, this, [this] { OnAllClicked(); });
    // Unlike clicked, textChanged also fires when code sets or clears the text, so
    // OnPageListEdited checks m_updating.
    connect(m_pageList, &QLineEdit::textChanged, this, [this] { OnPageListEdited(); });
    connect(m_properties, &QPushButton::clicked, this, [this] { OnProperties(); });
}

QWidget* CPrintDlgEx::Control(int id) const
{
    switch (id) {
        case kIdOk:
            return m_ok;
        case kIdCancel:
            return m_cancel;
        case kIdProperties:
            return m_properties;
        case kIdPrintToFile:
            return m_printToFile;
        case kIdCollate:
            return m_collate;
        case kIdPrinterName:
            return m_printer;
        case kIdCopies:
            return m_copiesEdit;
        case kIdStatus:
            return m_status;
        case kIdType:
            return m_type;
        case kIdWhere:
            return m_where;
        case kIdComment:
            return m_comment;
        case kIdHint:
            return m_hint;
        case kIdLinkedDocuments:
            return m_linkedDocuments;
        case kIdNavigationArrows:
            return m_arrows;
        case kIdPageList:
            return m_pageList;
        case kIdEntireProject:
            return m_entireProject;
        case kIdCurrentChart:
            return m_currentChart;
        case kIdActiveSubChart:
            return m_activeSubChart;
        case kIdSelection:
            return m_selection;
        case kIdAll:
            return m_all;
        case kIdPages:
            return m_pages;
        case kIdPrintWhat:
            return m_whatGroup;
        case kIdPrintRange:
            return m_rangeGroup;
        default:
            return nullptr;
    }
}

void CPrintDlgEx::SetNavigationArrows(bool checked, bool enabled)
{
    m_navigationArrows = checked;
    m_navigationArrowsEnabled = enabled;
}

void CPrintDlgEx::SetPrinterSettings(const CPrinterSettings& settings)
{
    m_settings = settings;
}

// Fills the combo box and makes sure m_settings names a printer where possible: without a name,
// the system's default is written into the record. A named printer missing from the system's list
// is added to it, so the current choice can still be shown.
void CPrintDlgEx::FillPrinters()
{
    m_printer->clear();
    QStringList names;
    if (XPrinterSystem* printers = GetPrinterSystem()) {
        names = printers->ListPrinters();
        if (m_settings.printerName.isEmpty()) {
            printers->GetDefaultPrinter(m_settings.printerName);
        }
    }
    if (!m_settings.printerName.isEmpty() && !names.contains(m_settings.printerName)) {
        names.push_back(m_settings.printerName);
    }
    m_printer->addItems(names);
    m_printer->setCurrentIndex(names.indexOf(m_settings.printerName));
    // The activated signal reports a choice by the user only, so selecting the current printer
    // from code does not replace m_settings with that printer's defaults.
    connect(m_printer, &QComboBox::activated, this, [this](int index) { OnPrinterChosen(index); });
}

void CPrintDlgEx::ShowPrinterDetails()
{
    const QString name = m_printer->currentText();
    // Printer information is looked up only when a name is selected and the application object is
    // a QGuiApplication. Otherwise the null info leaves all four labels empty.
    const QPrinterInfo info =
        name.isEmpty() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            ? QPrinterInfo()
            : QPrinterInfo::printerInfo(name);
    m_status->setText(info.isNull() ? QString() : StateText(info));
    m_type->setText(info.makeAndModel());
    m_where->setText(info.location());
    m_comment->setText(info.description());
}

void CPrintDlgEx::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    FillPrinters();
    ShowPrinterDetails();
    // The record's count may lie outside what the spin box accepts; 0, for example, is shown as 1.
    m_copiesEdit->setValue(std::clamp<int>(m_settings.copies, 1, kMostCopies));
    m_collate->setChecked(m_settings.collate);

    // Setting the page list below fires textChanged; the flag keeps OnPageListEdited from taking
    // it for typing.
    m_updating = true;
    if (m_range.allPages) {
        m_all->setChecked(true);
    } else {
        m_pages->setChecked(true);
        m_pageList->setText(FormatPageList(m_range.pageList));
    }
    if (m_arrows != nullptr) {
        m_arrows->setChecked(m_navigationArrows);
        m_arrows->setEnabled(m_navigationArrowsEnabled);
    }
    if (!m_simple) {
        if (!m_selectionAllowed) {
            m_selection->setEnabled(false);
            // A range that asks for the selection when none is allowed falls back to the active
            // sub-chart, so the disabled button is never the checked one.
            if (m_range.printWhat == PrintRange::kSelection) {
                m_range.printWhat = PrintRange::kActiveSubChart;
            }
        }
        switch (m_range.printWhat) {
            case PrintRange::kEntireProject:
                m_entireProject->setChecked(true);
                break;
            case PrintRange::kCurrentChart:
                m_currentChart->setChecked(true);
                break;
            case PrintRange::kSelection:
                m_selection->setChecked(true);
                break;
            default:
                m_activeSubChart->setChecked(true);
                break;
        }
        if (m_range.linkedDocumentsAvailable) {
            m_linkedDocuments->setChecked(m_range.printLinkedDocuments);
        } else {
            // The box stays unchecked here, so OK stores false for printLinkedDocuments whatever
            // the range held before.
            m_linkedDocuments->setEnabled(false);
        }
    }
    m_printToFile->setChecked(m_range.printToFile);
    m_updating = false;

    if (m_printerLocked) {
        m_printer->setEnabled(false);
        m_properties->setEnabled(false);
    }
    // The printer shown at the start is the reference for OnPrinterChosen: only a different index
    // starts the change mode.
    m_savedPrinter = m_printer->currentIndex();
    if (!m_simple) {
        // Checking a button from code does not emit clicked, so the page hints are applied to the
        // initial choice here.
        OnPrintWhat();
    }
    m_rangeGroup->setVisible(m_pageRangeShown);
}

// Falls back to the active sub-chart when no other button is checked, which includes a simple
// dialog, where the buttons are null.
int CPrintDlgEx::CheckedPrintWhat() const
{
    if (m_entireProject != nullptr && m_entireProject->isChecked()) {
        return PrintRange::kEntireProject;
    }
    if (m_currentChart != nullptr && m_currentChart->isChecked()) {
        return PrintRange::kCurrentChart;
    }
    if (m_selection != nullptr && m_selection->isChecked()) {
        return PrintRange::kSelection;
    }
    return PrintRange::kActiveSubChart;
}

// Decides from the page hints whether a page list makes sense for the checked choice, and switches
// to All when it does not. Once a list is possible again the controls are only enabled; the
// cleared text and the All choice stay.
void CPrintDlgEx::OnPrintWhat()
{
    const int what = CheckedPrintWhat();
    // True only when every requested bit is set. With hints 0x18, the current chart needs 0x18 and
    // loses its page list, while the entire project needs 0x1C and keeps it.
    const auto all = [this](uint8_t bits) { return (m_pageHints & bits) == bits; };
    bool possible = true;
    switch (what) {
        case PrintRange::kEntireProject:
            possible = !all(kHintFewCharts | kHintFewSubCharts | kHintOnePage);
            break;
        case PrintRange::kCurrentChart:
            possible = !all(kHintFewSubCharts | kHintOnePage);
            break;
        default:
            possible = !all(kHintOnePage);
            break;
    }
    if (possible) {
        m_pages->setEnabled(true);
        m_pageList->setEnabled(true);
        return;
    }
    // Clearing the list would otherwise run OnPageListEdited and try to check Pages again. The old
    // flag value is restored rather than false, so an enclosing update stays muted.
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_pages->setChecked(false);
    m_pages->setEnabled(false);
    m_pageList->clear();
    m_pageList->setEnabled(false);
    m_all->setChecked(true);
    m_updating = wasUpdating;
}

// Muted for the same reason as in OnPrintWhat: unguarded, emptying the list would move the choice
// the user just made from All back to Pages.
void CPrintDlgEx::OnAllClicked()
{
    const bool wasUpdating = m_updating;
    m_updating = true;
    m_pageList->clear();
    m_updating = wasUpdating;
}

// Typing in the list selects Pages, so the user need not click the button first.
void CPrintDlgEx::OnPageListEdited()
{
    if (m_updating) {
        return;
    }
    m_all->setChecked(false);
    m_pages->setChecked(true);
}

// Replaces the whole settings record with the chosen printer's defaults, or with a blank record
// when they cannot be read. Settings made for the previous printer are not carried over.
void CPrintDlgEx::OnPrinterChosen(int index)
{
    if (index < 0) {
        return;
    }
    const QString name = m_printer->itemText(index);
    CPrinterSettings chosen;
    XPrinterSystem* printers = GetPrinterSystem();
    if (printers == nullptr || !printers->GetPrinterDefaults(name, chosen)) {
        chosen = CPrinterSettings{};
    }
    // Set after the lookup, so the record names the chosen printer even when the blank fallback is
    // used.
    chosen.printerName = name;
    m_settings = chosen;
    ShowPrinterDetails();
    // The change mode starts once and is not undone by going back to the first printer; only a
    // successful OK clears it.
    if (!m_closedAfterChange && index != m_savedPrinter) {
        StartChangeMode();
    }
}

void CPrintDlgEx::OnProperties()
{
    XPrinterSystem* printers = GetPrinterSystem();
    if (printers == nullptr) {
        return;
    }
    // The record before and after tells whether anything changed.
    const CPrinterSettings before = m_settings;
    CPrinterSettings after;
    // If the editor returns false, m_settings and the Cancel button stay as they were.
    if (!printers->EditSettings(this, before, after)) {
        return;
    }
    m_settings = after;
    if (!m_closedAfterChange && !(after == before)) {
        StartChangeMode();
    }
}

// From here on reject ends the dialog as accepted, and the button's text tells the user that
// leaving no longer discards the change.
void CPrintDlgEx::StartChangeMode()
{
    m_closedAfterChange = true;
    m_cancel->setText(LoadResString(kStrClose));
}

// Reads the controls into m_range and m_settings. The page list is parsed before either is
// written, so an invalid list leaves both as they were and the dialog open.
void CPrintDlgEx::accept()
{
    m_navigationArrows = m_arrows != nullptr && m_arrows->isChecked();
    // With the page range hidden the user cannot see or change that choice, so every page is
    // printed whatever button is checked.
    const bool allPages = m_all->isChecked() || !m_pageRangeShown;
    if (!allPages) {
        std::vector<int32_t> list;
        if (!ParsePageList(m_pageList->text(), list)) {
            ShowPrintMessage(this, LoadResString(kStrInvalidRange), EPrintMessageKind::kWarning);
            m_pageList->setFocus();
            // Selects the whole text so that typing replaces the rejected list.
            m_pageList->selectAll();
            return;
        }
        m_range.pageList = std::move(list);
    }
    m_range.allPages = allPages;
    if (!m_simple) {
        m_range.printWhat = CheckedPrintWhat();
        m_range.printLinkedDocuments = m_linkedDocuments->isChecked();
    }
    m_range.printToFile = m_printToFile->isChecked();
    m_copies = m_copiesEdit->value();
    m_collateChecked = m_collate->isChecked();
    // The cast loses nothing, since the spin box stops at kMostCopies, 9999, which fits in 16
    // bits.
    m_settings.copies = static_cast<int16_t>(m_copies);
    m_settings.collate = m_collateChecked;
    m_settings.fields |= CPrinterSettings::kFieldCopies | CPrinterSettings::kFieldCollate;
    // OK means print even after a change of printer; left set, the flag would make the caller take
    // the result for a mere settings change.
    m_closedAfterChange = false;
    CQVDialog::accept();
}

void CPrintDlgEx::reject()
{
    // After a change of printer the button reads "Close": the new settings are kept.
    if (m_closedAfterChange) {
        // Ends through done rather than accept, so the controls are not read into the range, and
        // m_closedAfterChange stays set for the caller to test.
        done(QDialog::Accepted);
        return;
    }
    CQVDialog::reject();
}

// Meant to be called after OK, when accept has stored the copies and collation. It changes
// m_settings too, so read the printer settings after it.
PrintRange CPrintDlgEx::GetPrintRange()
{
    m_range.copies = m_copies;
    // Three checked copies give collate 1, and an unchecked box gives 0. A checked box with a
    // single copy leaves the range's value as it came in.
    if (m_collateChecked && m_copies > 1) {
        m_range.collate = 1;
    } else if (!m_collateChecked) {
        m_range.collate = 0;
    }
    m_settings.copies = 1;
    m_settings.fields |= CPrinterSettings::kFieldCopies;
    return m_range;
}

}  // namespace ywx
