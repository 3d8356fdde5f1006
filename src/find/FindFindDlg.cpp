/*
 * Builds the Find page and ties its controls to the common settings. Input flows out through the
 * click and edit slots, which first pull the controls into m_findWhat and m_searchType and then
 * set the matching property. The handlers made in OnInitControls hang on those same properties and
 * bring changes back to the page. OK runs no search itself but asks the holder to execute, and
 * Cancel only clears Shown, which the holder watches.
 */
#include "find/FindFindDlg.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "find/ControlBindings.h"
#include "find/FindHolder.h"
#include "find/FindPageHandlers.h"
#include "find/IFindSettingsContainer.h"

namespace nsFind {

namespace {
// String ids for the caption of the OK button, one for each search type.
constexpr int kStrFindAll = 13008;
constexpr int kStrFindNext = 13009;
}  // namespace

CFindFindDlg::CFindFindDlg(IFindProcessor* processor, QWidget* parent)
    : CFindPageDlg(processor, parent, QSize(380, 88))
{
    setObjectName(FindControlName(kTemplateId));
    auto* grid = new QGridLayout(this);
    auto* label = Named(new QLabel(QStringLiteral("&Find what:"), this), kFindWhatLabel);
    m_edit = Named(new QLineEdit(this), kFindWhatEdit);
    label->setBuddy(m_edit);
    auto* summary = Named(new QLabel(this), kOptionSummary);
    auto* selectAll = Named(new QRadioButton(QStringLiteral("&Select all matching boxes"), this),
                            kSelectAllRadio);
    auto* firstMatch = Named(new QRadioButton(QStringLiteral("Go to f&irst matching box"), this),
                             kFirstMatchRadio);
    // The buttons are added without ids, so Qt numbers them itself with negative values, -2 and
    // then -3; checkedId() is therefore not a position in the group.
    m_radios = new QButtonGroup(this);
    m_radios->addButton(selectAll);
    m_radios->addButton(firstMatch);
    auto* ok = Named(new QPushButton(QStringLiteral("&Find All"), this), kIdOk);
    ok->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kIdCancel);
    auto* advanced =
        Named(new QPushButton(QStringLiteral("Ad&vanced Find..."), this), kAdvancedButton);

    grid->addWidget(label, 0, 0);
    grid->addWidget(m_edit, 0, 1);
    grid->addWidget(summary, 1, 0, 1, 2);
    grid->addWidget(selectAll, 2, 0, 1, 2);
    grid->addWidget(firstMatch, 3, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(advanced);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2, 4, 1);

    // clicked and textEdited fire only for the user's own input, not for setChecked or setText, so
    // a value that the settings write into a control is not sent back to them.
    connect(selectAll, &QRadioButton::clicked, this, [this] { OnSearchTypeClicked(); });
    connect(firstMatch, &QRadioButton::clicked, this, [this] { OnSearchTypeClicked(); });
    connect(m_edit, &QLineEdit::textEdited, this, [this] { OnFindWhatEdited(); });
    connect(advanced, &QPushButton::clicked, this, [this] {
        if (IFindSettingsContainer* container = GetContainer()) {
            container->GetCommonSettings()->Mode.Set(kModeAdvanced);
        }
    });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    WatchFocus({m_edit, selectAll, firstMatch, advanced, ok});
}

CFindFindDlg::~CFindFindDlg()
{
    // The handlers go while the widgets and members they were given still exist; the child widgets
    // are deleted later, by the QWidget destructor.
    m_searchTypeBindings.clear();
    m_optionsWatcher.reset();
    m_focusSetter.reset();
    m_findWhatBinding.reset();
    m_pageShower.reset();
}

void CFindFindDlg::OnInitControls()
{
    // Without a container no handler is made, and the page then shows its controls but follows no
    // settings.
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    // The handlers receive bare addresses of properties inside the settings, and common is only a
    // local owner, so the settings must outlive the handlers.
    m_pageShower = std::make_shared<Utils::WindowShowerTrigger<EFindMode>>(kModeFind, this,
                                                                           &common->Mode, false);
    m_findWhatBinding = std::make_shared<Utils::SimpleValueChangeHandler<QString, QString>>(
        this, &m_findWhat, &common->FindWhat);
    m_searchTypeBindings.push_back(
        std::make_shared<Utils::SimpleValueChangeHandler<int, ESearchType>>(this, &m_searchType,
                                                                            &common->SearchType));
    // Two renamers share one property and one button, each answering to its own value:
    // kSearchSelectAll gives the OK button string 13008, kSearchOneByOne gives it string 13009.
    m_searchTypeBindings.push_back(
        std::make_shared<Utils::SimpleControlRenamerHandler<ESearchType>>(
            kSearchSelectAll, this, kIdOk, kStrFindAll, &common->SearchType));
    m_searchTypeBindings.push_back(
        std::make_shared<Utils::SimpleControlRenamerHandler<ESearchType>>(
            kSearchOneByOne, this, kIdOk, kStrFindNext, &common->SearchType));
    m_focusSetter =
        std::make_shared<Utils::FocusSetterHandler<EFindMode>>(kModeFind, &common->Mode, m_edit);
    m_optionsWatcher = std::make_shared<Utils::ChangeCaseAndWholeWatcherForFind>(
        &common->Mode, GetDlgItem(kOptionSummary), &common->MatchCase, &common->WholeWord);
}

void CFindFindDlg::DoDataExchange(bool save)
{
    // With save true the values go from the controls to the members, otherwise from the members to
    // the controls.
    ExchangeText(save, m_edit, m_findWhat);
    ExchangeRadio(save, m_radios, m_searchType);
}

void CFindFindDlg::OnControlFocused(QWidget* control)
{
    // Null until OnInitControls has run with a container, while focus can reach a control without
    // that.
    if (m_focusSetter) {
        m_focusSetter->SetWindow(control);
    }
}

void CFindFindDlg::OnSearchTypeClicked()
{
    // The property is set from the member, so the member must be refreshed first; otherwise the
    // previous choice would be stored again.
    UpdateData(true);
    if (IFindSettingsContainer* container = GetContainer()) {
        container->GetCommonSettings()->SearchType.Set(static_cast<ESearchType>(m_searchType));
    }
}

void CFindFindDlg::OnFindWhatEdited()
{
    // Runs on every edit, so FindWhat already holds the full text when OK is pressed.
    UpdateData(true);
    if (IFindSettingsContainer* container = GetContainer()) {
        container->GetCommonSettings()->FindWhat.Set(m_findWhat);
    }
}

void CFindFindDlg::OnOK()
{
    IFindSettingsContainer* container = GetContainer();
    if (container != nullptr && container->GetHolder() != nullptr) {
        // The page stays open: the user may go on to the next match.
        container->GetHolder()->Execute(IFindHolder::kExecuteNext);
    }
}

void CFindFindDlg::OnCancel()
{
    // FindHolder's trigger on Shown passes the false on to ShowWindow, which has the frame destroy
    // its window.
    if (IFindSettingsContainer* container = GetContainer()) {
        container->GetCommonSettings()->Shown.Set(false);
    }
}

}  // namespace nsFind
