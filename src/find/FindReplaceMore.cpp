/*
 * Builds the Replace options panel and ties its controls to the find settings in both directions.
 * The constructor creates the controls, and OnInitControls attaches the observers that bring
 * settings into them. In the other direction a click goes through UpdateData into the int members
 * and from there into a property, while a choice in the field list goes straight to the current
 * chart's settings. Whole word and case are common settings, the search area belongs to the
 * Replace settings, and field and blank replacement belong to the current chart.
 */
#include "find/FindReplaceMore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>

#include "find/ControlBindings.h"
#include "find/FindPageHandlers.h"
#include "find/IFindSettingsContainer.h"
#include "find/Synchronizers.h"

namespace nsFind {

namespace {

QFrame* MakeRule(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    return rule;
}

}  // namespace

CFindReplaceMore::CFindReplaceMore(IFindProcessor* processor, QWidget* parent)
    : CFindPageDlg(processor, parent, QSize(383, 72))
{
    setObjectName(FindControlName(kTemplateId));
    // Starts hidden; from OnInitControls on, OptionsShown decides whether the panel is visible.
    setVisible(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(Named(MakeRule(this), kSeparator), 0, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Replace options"), this), 1, 0);
    grid->addWidget(MakeRule(this), 2, 0);
    auto* fieldLabel = Named(new QLabel(QStringLiteral("Replace &in:"), this), kReplaceInLabel);
    m_fields = Named(new QComboBox(this), kReplaceInCombo);
    fieldLabel->setBuddy(m_fields);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(fieldLabel);
    fieldRow->addWidget(m_fields, 1);
    grid->addLayout(fieldRow, 3, 0);
    m_blank =
        Named(new QCheckBox(QStringLiteral("Replace &blank fields"), this), kReplaceBlankCheck);
    grid->addWidget(m_blank, 4, 0);
    m_wholeWordBox = Named(new QCheckBox(QStringLiteral("&Whole word"), this), kWholeWordCheck);
    m_matchCaseBox = Named(new QCheckBox(QStringLiteral("&Match case"), this), kMatchCaseCheck);
    grid->addWidget(m_wholeWordBox, 3, 1);
    grid->addWidget(m_matchCaseBox, 4, 1);
    grid->addWidget(new QLabel(QStringLiteral("Search where"), this), 1, 2);
    grid->addWidget(MakeRule(this), 2, 2);
    auto* entire =
        Named(new QRadioButton(QStringLiteral("Entire c&hart"), this), kEntireChartRadio);
    auto* subChart =
        Named(new QRadioButton(QStringLiteral("&Active sub-chart"), this), kSubChartRadio);
    auto* selection = Named(new QRadioButton(QStringLiteral("S&election"), this), kSelectionRadio);
    // No ids are passed, so Qt assigns negative ones: -2, -3 and -4 in this order. They are not
    // the control ids that OnClicked switches on.
    m_area = new QButtonGroup(this);
    for (QRadioButton* radio : {entire, subChart, selection}) {
        m_area->addButton(radio);
    }
    grid->addWidget(entire, 3, 2);
    grid->addWidget(subChart, 4, 2);
    grid->addWidget(selection, 5, 2);

    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(m_wholeWordBox),
          static_cast<QAbstractButton*>(m_matchCaseBox), static_cast<QAbstractButton*>(m_blank),
          static_cast<QAbstractButton*>(entire), static_cast<QAbstractButton*>(subChart),
          static_cast<QAbstractButton*>(selection)}) {
        // The control id is read back from the object name past its first two characters, so each
        // button must be named before this loop. A name without a number there would give 0, which
        // OnClicked treats as a radio button.
        const int id = button->objectName().mid(2).toInt();
        // Qt emits clicked for user activation but not for setChecked, so filling the controls
        // from the settings does not write back to them.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
    }
    connect(m_fields, &QComboBox::activated, this, [this] { OnFieldChosen(); });
}

// Drops the observers while the child controls still exist, since the widget base deletes those
// only afterwards. If OnInitControls found no container, the pointers are null and the resets do
// nothing.
CFindReplaceMore::~CFindReplaceMore()
{
    m_selectionWatcher.reset();
    m_fieldListWatcher.reset();
    m_blankWatcher.reset();
    m_areaBinding.reset();
    m_matchCaseBinding.reset();
    m_wholeWordBinding.reset();
    m_panelShower.reset();
}

void CFindReplaceMore::OnInitControls()
{
    // The observers receive plain addresses of properties, and the two shared pointers below end
    // with this method. The container must therefore keep these settings alive as long as the
    // panel.
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    const std::shared_ptr<ReplaceSettings> replace = container->GetReplaceSettings();
    // Applies the current value on construction, then follows it. When the find window leaves the
    // Replace page, ReplaceSettings sets OptionsShown to false, and this observer hides the panel.
    m_panelShower = std::make_shared<Utils::WindowShowerTrigger<bool>>(
        true, this, &replace->OptionsShown, false);
    m_areaBinding = std::make_shared<Utils::SimpleValueChangeHandler<int, ESearchArea>>(
        this, &m_searchArea, &replace->SearchArea);
    m_wholeWordBinding = std::make_shared<Utils::SimpleValueChangeHandler<int, int>>(
        this, &m_wholeWord, &common->WholeWord);
    m_matchCaseBinding = std::make_shared<Utils::SimpleValueChangeHandler<int, int>>(
        this, &m_matchCase, &common->MatchCase);
    m_fieldListWatcher =
        std::make_shared<Utils::FillComboByFindInfoWatcher>(&common->CurrentSettings, m_fields);
    m_blankWatcher = std::make_shared<Utils::AddReplaceBlankHandlerWatcher>(
        &common->CurrentSettings, &replace->OptionsShown, this, &m_replaceBlank);
    // The selection button is looked up by id because the constructor keeps no member for it.
    m_selectionWatcher = std::make_shared<Utils::SelAreaDisablerHandler>(
        &common->CurrentSettings, GetDlgItem(kSelectionRadio));
}

// The field list is not exchanged here; OnFieldChosen handles it.
void CFindReplaceMore::DoDataExchange(bool save)
{
    ExchangeCheck(save, m_wholeWordBox, m_wholeWord);
    ExchangeCheck(save, m_matchCaseBox, m_matchCase);
    ExchangeCheck(save, m_blank, m_replaceBlank);
    ExchangeRadio(save, m_area, m_searchArea);
}

void CFindReplaceMore::OnClicked(int id)
{
    // Must come first: the Set calls below read the members, which would otherwise still hold the
    // values from before the click.
    UpdateData(true);
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    switch (id) {
        case kWholeWordCheck:
            common->WholeWord.Set(m_wholeWord);
            break;
        case kMatchCaseCheck:
            common->MatchCase.Set(m_matchCase);
            break;
        case kReplaceBlankCheck:
            // Blank replacement is kept per chart, so with no current chart settings the click is
            // stored nowhere but in the member.
            if (const std::shared_ptr<FindInfoSettings> current = common->CurrentSettings.Get()) {
                current->ReplaceBlank.Set(m_replaceBlank);
            }
            break;
        // The three radio buttons share this branch, since the exchange has already reduced them
        // to one value in m_searchArea. That value is cast unchecked, so it must match
        // ESearchArea.
        default:
            container->GetReplaceSettings()->SearchArea.Set(static_cast<ESearchArea>(m_searchArea));
            break;
    }
}

void CFindReplaceMore::OnFieldChosen()
{
    IFindSettingsContainer* container = GetContainer();
    const int index = m_fields->currentIndex();
    // An empty combo box has index -1, for which there is no field to read.
    if (container == nullptr || index < 0) {
        return;
    }
    if (const std::shared_ptr<FindInfoSettings> current =
            container->GetCommonSettings()->CurrentSettings.Get()) {
        // Choosing the null field also sets ReplaceBlank to 0, through the action FindInfoSettings
        // registers on FieldDef.
        current->FieldDef.Set(Utils::FieldDefProviderHandler::FieldOfItem(*m_fields, index));
    }
}

// Clears the shared Shown flag and leaves OptionsShown as it is, so cancelling here concerns the
// find window and not just this panel.
void CFindReplaceMore::OnCancel()
{
    if (IFindSettingsContainer* container = GetContainer()) {
        container->GetCommonSettings()->Shown.Set(false);
    }
}

}  // namespace nsFind
