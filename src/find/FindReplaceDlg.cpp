/*
 * Builds the Replace page and ties its controls to the shared find settings. Typing goes from the
 * edits through UpdateData into the page's strings and on to the settings; handlers made in
 * OnInitControls work in the other direction, from a changed setting to the controls. The buttons
 * store no choice of their own: Run sets search and replace type for one execution by the holder
 * and then puts the old values back. Closing the page just clears the Shown setting.
 */
#include "find/FindReplaceDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "find/ControlBindings.h"
#include "find/FindHolder.h"
#include "find/FindPageHandlers.h"
#include "find/FindReplaceMore.h"
#include "find/IFindSettingsContainer.h"
#include "ui/dialogs/DialogUnits.h"

namespace nsFind {

namespace {
// Ids of the More button's two captions: kStrLess goes with a visible options panel, kStrMore with
// a hidden one.
constexpr int kStrMore = 13004;
constexpr int kStrLess = 13007;
// Where the options panel starts, in dialog units: under the buttons.
constexpr int kPanelTopUnits = 107;
constexpr int kPageHeightUnits = 180;
}  // namespace

// Creates the controls and connects them, but does not touch the settings yet; that waits for
// OnInitControls. The names given here matter, because the caption handlers and GetDlgItem address
// controls by their ids.
CFindReplaceDlg::CFindReplaceDlg(IFindProcessor* processor, QWidget* parent)
    : CFindPageDlg(processor, parent, QSize(380, kPageHeightUnits))
{
    setObjectName(FindControlName(kTemplateId));
    auto* findLabel = Named(new QLabel(QStringLiteral("&Find what:"), this), kFindWhatLabel);
    m_findEdit = Named(new QLineEdit(this), kFindWhatEdit);
    findLabel->setBuddy(m_findEdit);
    auto* replaceLabel =
        Named(new QLabel(QStringLiteral("Re&place with:"), this), kReplaceWithLabel);
    m_replaceEdit = Named(new QLineEdit(this), kReplaceWithEdit);
    replaceLabel->setBuddy(m_replaceEdit);
    auto* summary = Named(new QLabel(this), kOptionSummary);
    auto* replace = Named(new QPushButton(QStringLiteral("&Replace"), this), kReplaceButton);
    replace->setDefault(true);
    auto* replaceAll =
        Named(new QPushButton(QStringLiteral("Rep&lace All"), this), kReplaceAllButton);
    auto* more = Named(new QPushButton(QStringLiteral("M&ore >>"), this), kMoreButton);
    auto* findNext = Named(new QPushButton(QStringLiteral("Fin&d Next"), this), kFindNextButton);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kIdCancel);

    // The options panel takes the lower part of the page, below the page's own controls.
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findEdit, 0, 1);
    grid->addWidget(replaceLabel, 1, 0);
    grid->addWidget(m_replaceEdit, 1, 1);
    grid->addWidget(summary, 2, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(findNext);
    buttons->addWidget(replace);
    buttons->addWidget(replaceAll);
    buttons->addWidget(more);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setRowStretch(3, 1);
    page->addLayout(grid);
    // Keeps the strip for the options panel free: 180 - 107 = 73 dialog units, converted to
    // pixels. The panel is not part of the layout, so without this space the grid would spread
    // into its place.
    page->addSpacing(
        ywx::MapDialogRect(*this, QRect(0, 0, 0, kPageHeightUnits - kPanelTopUnits)).height());

    m_panel = new CFindReplaceMore(processor, this);

    // textEdited reports typing but not setText, so text that a binding writes into an edit does
    // not come back here as a new edit.
    connect(m_findEdit, &QLineEdit::textEdited, this, [this] { OnEdited(); });
    connect(m_replaceEdit, &QLineEdit::textEdited, this, [this] { OnEdited(); });
    // Flips the setting and nothing else; the button's caption follows through the two renamers
    // that watch OptionsShown.
    connect(more, &QPushButton::clicked, this, [this] {
        if (IFindSettingsContainer* container = GetContainer()) {
            nsProp::CProperty<bool>& shown = container->GetReplaceSettings()->OptionsShown;
            shown.Set(!shown.Get());
        }
    });
    connect(replaceAll, &QPushButton::clicked, this,
            [this] { Run(kSearchSelectAll, kReplaceTypeReplace); });
    connect(replace, &QPushButton::clicked, this,
            [this] { Run(kSearchOneByOne, kReplaceTypeReplace); });
    connect(findNext, &QPushButton::clicked, this,
            [this] { Run(kSearchOneByOne, kReplaceTypeFind); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    // Of the buttons only Replace is a focus target.
    WatchFocus({m_findEdit, m_replaceEdit, replace});
}

CFindReplaceDlg::~CFindReplaceDlg()
{
    // Releases the handlers while the controls still exist. The child widgets are deleted later,
    // in the QWidget destructor, and a handler alive by then could reach a deleted edit.
    m_optionsWatcher.reset();
    m_focusSetter.reset();
    m_findWhatDisabler.reset();
    m_moreRenamer.reset();
    m_lessRenamer.reset();
    m_replaceWithBinding.reset();
    m_findWhatBinding.reset();
    m_pageShower.reset();
}

void CFindReplaceDlg::OnInitControls()
{
    // The panel sits under the buttons, half a button's height below Cancel.
    m_panel->EnsureInitialized();
    const QRect panelUnits = ywx::MapDialogRect(*this, QRect(0, 0, 0, kPanelTopUnits));
    m_panel->move(m_panel->x(), panelUnits.height());
    m_panel->raise();

    // Without a container the page stays usable as a widget but has no handlers, which is why
    // OnControlFocused tests m_focusSetter.
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    const std::shared_ptr<ReplaceSettings> replace = container->GetReplaceSettings();
    // The handlers are given addresses of properties, not the shared pointers, so the settings
    // have to stay alive for as long as the handlers do.
    m_pageShower = std::make_shared<Utils::WindowShowerTrigger<EFindMode>>(kModeReplace, this,
                                                                           &common->Mode, false);
    m_findWhatBinding = std::make_shared<Utils::SimpleValueChangeHandler<QString, QString>>(
        this, &m_findWhat, &common->FindWhat);
    m_replaceWithBinding = std::make_shared<Utils::SimpleValueChangeHandler<QString, QString>>(
        this, &m_replaceWith, &replace->ReplaceWith);
    // Two handlers share the More button, one for each value of OptionsShown, so its caption fits
    // whichever way the setting is changed.
    m_lessRenamer = std::make_shared<Utils::SimpleControlRenamerHandler<bool>>(
        true, this, kMoreButton, kStrLess, &replace->OptionsShown);
    m_moreRenamer = std::make_shared<Utils::SimpleControlRenamerHandler<bool>>(
        false, this, kMoreButton, kStrMore, &replace->OptionsShown);
    m_focusSetter = std::make_shared<Utils::FocusSetterHandler<EFindMode>>(
        kModeReplace, &common->Mode, m_findEdit);
    m_findWhatDisabler =
        std::make_shared<Utils::FWhatDisablerFindInfoWatcher>(&common->CurrentSettings, m_findEdit);
    m_optionsWatcher = std::make_shared<Utils::ChangeCaseAndWholeWatcherForReplace>(
        &replace->OptionsShown, GetDlgItem(kOptionSummary), &common->MatchCase, &common->WholeWord);
}

// With save true the text goes from the edits to the member strings, which OnEdited relies on
// before it fills the settings.
void CFindReplaceDlg::DoDataExchange(bool save)
{
    ExchangeText(save, m_findEdit, m_findWhat);
    ExchangeText(save, m_replaceEdit, m_replaceWith);
}

// The focus setter starts out with the find edit; this moves its target to whichever of the
// watched controls had the focus last.
void CFindReplaceDlg::OnControlFocused(QWidget* control)
{
    if (m_focusSetter) {
        m_focusSetter->SetWindow(control);
    }
}

// Stores both texts whichever edit was changed. Run does not read the edits, so a search uses what
// was stored here.
void CFindReplaceDlg::OnEdited()
{
    UpdateData(true);
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    container->GetCommonSettings()->FindWhat.Set(m_findWhat);
    container->GetReplaceSettings()->ReplaceWith.Set(m_replaceWith);
}

// Both types are in force just while Execute runs, so it has to read them before it returns. If
// the saved search type is one-by-one, Replace All switches it to select-all for the call and then
// back, and the other pages keep their setting.
void CFindReplaceDlg::Run(ESearchType searchType, EReplaceType replaceType)
{
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    const std::shared_ptr<ReplaceSettings> replace = container->GetReplaceSettings();
    const ESearchType savedSearch = common->SearchType.Get();
    const EReplaceType savedReplace = replace->ReplaceType.Get();
    replace->ReplaceType.Set(replaceType);
    common->SearchType.Set(searchType);
    // Replacing and plain finding use the same command; ReplaceType is what tells the holder which
    // one is meant.
    if (IFindHolder* holder = container->GetHolder()) {
        holder->Execute(IFindHolder::kExecuteNext);
    }
    common->SearchType.Set(savedSearch);
    replace->ReplaceType.Set(savedReplace);
}

// Accepting the page performs one single replacement, as the Replace button does, and then closes
// it.
void CFindReplaceDlg::OnOK()
{
    Run(kSearchOneByOne, kReplaceTypeReplace);
    OnCancel();
}

// Does not destroy or hide the page directly; that is left to whatever watches Shown, and the
// texts remain in the settings.
void CFindReplaceDlg::OnCancel()
{
    if (IFindSettingsContainer* container = GetContainer()) {
        container->GetCommonSettings()->Shown.Set(false);
    }
}

}  // namespace nsFind
