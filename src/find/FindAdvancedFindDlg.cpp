/*
 * Builds the Advanced Find page and keeps its controls in step with the settings shared by the
 * find window. The constructor only makes and places the controls; OnInitControls then attaches
 * observers to the container's properties and creates the four criteria rows. A click travels the
 * other way: DoDataExchange copies the controls into the integer members, and OnClicked passes the
 * one that changed to its property. Searching and closing also go through the container, as a
 * command to its holder and a cleared Shown flag, so without a container such requests are
 * ignored.
 */
#include "find/FindAdvancedFindDlg.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "find/ControlBindings.h"
#include "find/FindAdvancedExpressionDlg.h"
#include "find/FindHolder.h"
#include "find/FindSettings.h"
#include "find/IFindSettingsContainer.h"
#include "ui/dialogs/DialogUnits.h"

namespace nsFind {

namespace {

constexpr int kStrFindAll = 13008;
constexpr int kStrFindNext = 13009;
// The band of the four rows under the headings, in dialog units.
constexpr int kRowsTop = 17;
constexpr int kRowsLeft = 6;
// The layout reserves this height at the top of the page. From 17 to 93 there are 76 units, 19 for
// each of the four rows.
constexpr int kRowsBottom = 93;

}  // namespace

// ---- The rows ----

CFindAdvancedFindDlg::AdvancedDataSetter::AdvancedDataSetter(
    nsProp::CProperty<std::shared_ptr<FindInfoSettings>>* current,
    nsProp::CProperty<QString>* findWhat, CFindAdvancedFindDlg* page)
    : BaseDelegate<std::shared_ptr<FindInfoSettings>>(current)
{
    QPoint corner =
        page != nullptr && page->m_placeholder != nullptr ? page->m_placeholder->pos() : QPoint();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        auto* row = new CFindAdvancedExpressionDlg(int(i), i == 0 ? findWhat : nullptr, page);
        // The page owns the row window; the pointer only ends its bindings first.
        m_rows[i] =
            std::shared_ptr<CFindAdvancedExpressionDlg>(row, [](CFindAdvancedExpressionDlg* r) {
                r->BindToSettings(nullptr);
                // Deleting a child widget also takes it off its parent's list, so the page does
                // not delete it again. This must run while the page still exists, as the page
                // would otherwise have deleted the row first.
                delete r;
            });
        row->EnsureInitialized();
        row->move(corner);
        row->show();
        // Rows stack by their real pixel height: from y 30 with rows 25 high, they land at 30, 55,
        // 80 and 105.
        corner.ry() += row->height();
    }
    if (current != nullptr) {
        const std::shared_ptr<FindInfoSettings> now = current->Get();
        // The base constructor cannot reach this class's override, so the value already held is
        // pushed through it by hand, once all rows exist.
        OnChanging(&now, &now);
    }
}

CFindAdvancedFindDlg::AdvancedDataSetter::~AdvancedDataSetter()
{
    for (auto& row : m_rows) {
        row.reset();
    }
}

bool CFindAdvancedFindDlg::AdvancedDataSetter::OnChanging(
    const std::shared_ptr<FindInfoSettings>* /*oldValue*/,
    const std::shared_ptr<FindInfoSettings>* newValue)
{
    for (const auto& row : m_rows) {
        if (row) {
            row->BindToSettings(*newValue);
        }
    }
    return true;
}

CFindAdvancedExpressionDlg* CFindAdvancedFindDlg::AdvancedDataSetter::GetRow(int index) const
{
    // Without the sign test, -1 would pass the upper bound and become a huge size_t; as it is, -1
    // and 4 both give null.
    return index >= 0 && index < int(m_rows.size()) ? m_rows[size_t(index)].get() : nullptr;
}

// ---- The page ----

CFindAdvancedFindDlg::CFindAdvancedFindDlg(IFindProcessor* processor, QWidget* parent)
    : CFindPageDlg(processor, parent, QSize(380, 158))
{
    setObjectName(FindControlName(kTemplateId));
    // An explicit hide keeps Qt from showing the page together with its parent; the mode watcher
    // made in OnInitControls governs it from then on.
    setVisible(false);
    // Turns dialog units into pixels. A point is passed as the size of a rectangle at the origin,
    // so the width and height of the result serve as x and y.
    const auto units = [this](int x, int y) {
        return ywx::MapDialogRect(*this, QRect(0, 0, x, y)).size();
    };
    // The headings stand over the rows' columns.
    const struct {
        int id;
        const char* text;
        int x;
    } headings[] = {{kOperatorHeading, "&And/OR:", 7},
                    {kFieldHeading, "Fie&ld name:", 47},
                    {kConditionHeading, "&Comparison:", 143},
                    {kContentsHeading, "Co&ntents:", 239}};
    for (const auto& heading : headings) {
        auto* label = Named(new QLabel(QString::fromLatin1(heading.text), this), heading.id);
        const QSize at = units(heading.x, 7);
        label->move(at.width(), at.height());
    }
    m_placeholder = Named(new QWidget(this), kRowsPlaceholder);
    const QSize corner = units(kRowsLeft, kRowsTop);
    m_placeholder->setGeometry(corner.width(), corner.height(), units(77, 0).width(),
                               units(0, 11).height());
    m_placeholder->hide();

    // The lower part: radios, check boxes and buttons, under the rows' band.
    auto* lower = new QGridLayout;
    auto* selectAll = Named(new QRadioButton(QStringLiteral("&Select all matching boxes"), this),
                            kSelectAllRadio);
    auto* firstMatch = Named(new QRadioButton(QStringLiteral("Go to f&irst matching box"), this),
                             kFirstMatchRadio);
    // Radio buttons with one parent exclude each other by default, so the type and the area need a
    // group each, or all five would form a single choice. The buttons join in the order of their
    // enum values: select all is 0, first match 1.
    m_typeGroup = new QButtonGroup(this);
    m_typeGroup->addButton(selectAll);
    m_typeGroup->addButton(firstMatch);
    m_matchCaseBox = Named(new QCheckBox(QStringLiteral("&Match case"), this), kMatchCaseCheck);
    m_wholeWordBox =
        Named(new QCheckBox(QStringLiteral("&Whole word only"), this), kWholeWordCheck);
    auto* entire =
        Named(new QRadioButton(QStringLiteral("Entire c&hart"), this), kEntireChartRadio);
    auto* subChart =
        Named(new QRadioButton(QStringLiteral("Active su&b-chart"), this), kSubChartRadio);
    auto* selection = Named(new QRadioButton(QStringLiteral("S&election"), this), kSelectionRadio);
    m_areaGroup = new QButtonGroup(this);
    for (QRadioButton* radio : {entire, subChart, selection}) {
        m_areaGroup->addButton(radio);
    }
    auto* find = Named(new QPushButton(QStringLiteral("&Find All"), this), kFindButton);
    find->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("Cancel"), this), kIdCancel);
    auto* standard = Named(new QPushButton(QStringLiteral("Stan&dard..."), this), kStandardButton);
    auto* where = new QLabel(QStringLiteral("Search where"), this);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);

    lower->addWidget(selectAll, 0, 0);
    lower->addWidget(firstMatch, 1, 0);
    lower->addWidget(m_matchCaseBox, 2, 0);
    lower->addWidget(m_wholeWordBox, 3, 0);
    lower->addWidget(where, 0, 1);
    lower->addWidget(rule, 1, 1);
    lower->addWidget(entire, 2, 1);
    lower->addWidget(subChart, 3, 1);
    lower->addWidget(selection, 4, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    buttons->addWidget(standard);
    buttons->addStretch();
    lower->addLayout(buttons, 0, 2, 5, 1);
    auto* page = new QVBoxLayout(this);
    // The rows are positioned by hand and unknown to the layout, so this gap keeps the lower
    // controls from covering them.
    page->addSpacing(units(0, kRowsBottom).height());
    page->addLayout(lower);

    for (QAbstractButton* button :
         {static_cast<QAbstractButton*>(selectAll), static_cast<QAbstractButton*>(firstMatch),
          static_cast<QAbstractButton*>(m_matchCaseBox),
          static_cast<QAbstractButton*>(m_wholeWordBox), static_cast<QAbstractButton*>(entire),
          static_cast<QAbstractButton*>(subChart), static_cast<QAbstractButton*>(selection)}) {
        // The control id is read back from the object name, after a two-character prefix. A name
        // that does not fit gives 0, which OnClicked would treat as a change of area.
        const int id = button->objectName().mid(2).toInt();
        // The clicked signal comes from the user and not from setChecked, so refreshing the
        // controls from the settings does not write back to them.
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnClicked(id); });
    }
    connect(find, &QPushButton::clicked, this, [this] { Search(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(standard, &QPushButton::clicked, this, [this] {
        if (IFindSettingsContainer* container = GetContainer()) {
            container->GetCommonSettings()->Mode.Set(kModeFind);
        }
    });
}

CFindAdvancedFindDlg::~CFindAdvancedFindDlg()
{
    // The observers were given addresses of this page's widgets and integers, so they go while
    // those still exist. The mode watcher goes first, so a mode change can no longer show or hide
    // a page being taken apart.
    m_modeWatchers.clear();
    m_rowsSetter.reset();
    m_entireChartDisabler.reset();
    m_areaBinding.reset();
    m_matchCaseBinding.reset();
    m_wholeWordBinding.reset();
    m_searchTypeWatchers.clear();
}

CFindAdvancedExpressionDlg* CFindAdvancedFindDlg::GetRow(int index) const
{
    return m_rowsSetter ? m_rowsSetter->GetRow(index) : nullptr;
}

void CFindAdvancedFindDlg::OnInitControls()
{
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    // These pointers last only for this method, while the observers take plain addresses of
    // properties inside the settings. The container must therefore keep the settings alive until
    // the observers are gone.
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    const std::shared_ptr<AdvancedSettings> advanced = container->GetAdvancedSettings();
    using namespace Utils;
    m_modeWatchers.push_back(std::make_shared<WindowShowerTrigger<EFindMode>>(
        kModeAdvanced, this, &common->Mode, false));
    // Selecting every match works in the sub-chart shown or the selection only.
    m_entireChartDisabler = std::make_shared<WindowDisablerTrigger<ESearchType>>(
        kSearchOneByOne, GetDlgItem(kEntireChartRadio), &common->SearchType, false);
    m_searchTypeWatchers.push_back(std::make_shared<SimpleValueChangeHandler<int, ESearchType>>(
        this, &m_searchType, &common->SearchType));
    // Each renamer answers to one value, so it takes both for the caption to follow the type in
    // either direction.
    m_searchTypeWatchers.push_back(std::make_shared<SimpleControlRenamerHandler<ESearchType>>(
        kSearchSelectAll, this, kFindButton, kStrFindAll, &common->SearchType));
    m_searchTypeWatchers.push_back(std::make_shared<SimpleControlRenamerHandler<ESearchType>>(
        kSearchOneByOne, this, kFindButton, kStrFindNext, &common->SearchType));
    m_wholeWordBinding = std::make_shared<SimpleValueChangeHandler<int, int>>(this, &m_wholeWord,
                                                                              &common->WholeWord);
    m_matchCaseBinding = std::make_shared<SimpleValueChangeHandler<int, int>>(this, &m_matchCase,
                                                                              &common->MatchCase);
    if (advanced) {
        m_areaBinding = std::make_shared<SimpleValueChangeHandler<int, ESearchArea>>(
            this, &m_searchArea, &advanced->SearchArea);
    }
    m_rowsSetter =
        std::make_shared<AdvancedDataSetter>(&common->CurrentSettings, &common->FindWhat, this);
}

void CFindAdvancedFindDlg::DoDataExchange(bool save)
{
    ExchangeRadio(save, m_areaGroup, m_searchArea);
    ExchangeRadio(save, m_typeGroup, m_searchType);
    ExchangeCheck(save, m_wholeWordBox, m_wholeWord);
    ExchangeCheck(save, m_matchCaseBox, m_matchCase);
}

void CFindAdvancedFindDlg::OnClicked(int id)
{
    // Must come first, since the values passed on below are read from the members. All four are
    // refreshed, but only the clicked control's property is set.
    UpdateData(true);
    IFindSettingsContainer* container = GetContainer();
    if (container == nullptr) {
        return;
    }
    const std::shared_ptr<CommonSettings> common = container->GetCommonSettings();
    switch (id) {
        case kSelectAllRadio:
        case kFirstMatchRadio:
            common->SearchType.Set(static_cast<ESearchType>(m_searchType));
            break;
        case kWholeWordCheck:
            common->WholeWord.Set(m_wholeWord);
            break;
        case kMatchCaseCheck:
            common->MatchCase.Set(m_matchCase);
            break;
        // The three area radios end up here, so a newly connected button needs a case of its own.
        default:
            if (const std::shared_ptr<AdvancedSettings> advanced =
                    container->GetAdvancedSettings()) {
                advanced->SearchArea.Set(static_cast<ESearchArea>(m_searchArea));
            }
            break;
    }
}

void CFindAdvancedFindDlg::Search()
{
    IFindSettingsContainer* container = GetContainer();
    if (container != nullptr && container->GetHolder() != nullptr) {
        // The same command serves Find All and Find Next: the type is not passed along but stands
        // in the common settings.
        container->GetHolder()->Execute(IFindHolder::kExecuteNext);
    }
}

void CFindAdvancedFindDlg::OnOK()
{
    // The Find button calls Search alone and leaves the window open. Here it closes whatever the
    // search finds, as the outcome is not looked at.
    Search();
    OnCancel();
}

void CFindAdvancedFindDlg::OnCancel()
{
    if (IFindSettingsContainer* container = GetContainer()) {
        container->GetCommonSettings()->Shown.Set(false);
    }
}

}  // namespace nsFind
