/*
 * Describes the reader's toolbars as data and hands them out as items for CStandardTool to build.
 * FillItems walks the listed kinds, asks DescribeKind for each one's caption, control id and new
 * initialiser, and wraps the three in an item; the initialiser later reads the button tables
 * through the shared Info instance. RegisterCommands has to run before the bars are initialised,
 * because their buttons are made from the command profile it fills, and both classes name the same
 * profile.
 */
#include "ui/toolbars/CQuorvinReaderFiller.h"

#include <iterator>

#include "ui/CMainFrameBase.h"
#include "ui/ribbon/CRBRibbonFiller.h"
#include "ui/toolbars/CToolBarInit.h"
#include "ui/toolbars/CToolCommandManager.h"
#include "ui/toolbars/CToolItem.h"
#include "util/StringTable.h"

namespace nmQVUI::DataFilling {

namespace {

// A 0 is a separator and counts as an entry, so this table has a size of 8 with its 2 separators.
constexpr int kStandardButtons[] = {57601, 57604, 32801, 0, 57607, 57609, 0, 32806};
constexpr int kZoomButtons[] = {32895, 32778, 32779, 32783, 32784, 32908,
                                32780, 32782, 32781, 32785, 32786};
constexpr int kExtrasButtons[] = {32777, 32773, 32775, 32774, 32772, 33900, 33906, 33907, 32917};
constexpr int kGroupsButtons[] = {32800};

// The kinds that the reader's filler makes bars for.
constexpr int kFilledKinds[] = {CQuorvinReaderFiller::kKindExtras};

}  // namespace

using Info = CQuorvinReaderFiller::CToolBarButtonInfo;

// Initialisers keep the bare address of this object, so it has to outlive them; a function static
// lasts until the process exits.
const Info& Info::Instance()
{
    static const Info info;
    return info;
}

// Must choose the same table as GetButtonIds, since InitBar passes the two results on as a pair;
// an unknown kind gives 0 here and null there.
int Info::GetButtonCount(int kind) const
{
    switch (kind) {
        case kKindStandard:
            return int(std::size(kStandardButtons));
        case kKindZoom:
            return int(std::size(kZoomButtons));
        case kKindExtras:
            return int(std::size(kExtrasButtons));
        case kKindGroups:
            return int(std::size(kGroupsButtons));
        default:
            return 0;
    }
}

const int* Info::GetButtonIds(int kind) const
{
    switch (kind) {
        case kKindStandard:
            return kStandardButtons;
        case kKindZoom:
            return kZoomButtons;
        case kKindExtras:
            return kExtrasButtons;
        case kKindGroups:
            return kGroupsButtons;
        default:
            return nullptr;
    }
}

int Info::GetDockBarId(int /*kind*/) const
{
    return kTopDockBarId;
}

bool Info::IsVisibleByDefault(int /*kind*/) const
{
    return true;
}

QString Info::GetProfileName() const
{
    return ywx::CMainFrameBase::CommandProfile();
}

// The chain is Standard, Zoom, Groups, Extras, and -1 means no predecessor. Where the named bar
// was not made, as with Groups when only Extras is filled, DockToolbar finds no match and uses the
// default place.
int CQuorvinReaderFiller::GetDockAfterBarId(int barId) const
{
    switch (barId) {
        case kZoomBarId:
            return kStandardBarId;
        case kExtrasBarId:
            return kGroupsBarId;
        case kGroupsBarId:
            return kZoomBarId;
        default:
            return -1;
    }
}

// Each successful call allocates an initialiser whose count is 0, so the caller has to give it an
// owner or do an AddRef and Release pair.
bool CQuorvinReaderFiller::DescribeKind(int kind, int& captionId, int& barId, CItemInit*& init)
{
    const IUIToolButtonInfo* info = &Info::Instance();
    switch (kind) {
        case kKindStandard:
            captionId = kStrStandard;
            barId = kStandardBarId;
            init = new CToolBarInit(kind, info);
            return true;
        case kKindZoom:
            captionId = kStrZoom;
            barId = kZoomBarId;
            init = new CInitZoomToolbar(kind, info);
            return true;
        case kKindExtras:
            captionId = kStrExtras;
            barId = kExtrasBarId;
            init = new CToolBarInit(kind, info);
            return true;
        case kKindGroups:
            captionId = kStrGroups;
            barId = kGroupsBarId;
            init = new CInitGroupsToolbar(kind, info);
            return true;
        default:
            captionId = 0;
            barId = -1;
            init = nullptr;
            return false;
    }
}

void CQuorvinReaderFiller::FillItems(ItemList& items)
{
    for (const int kind : kFilledKinds) {
        int captionId = 0;
        int barId = -1;
        CItemInit* init = nullptr;
        if (!DescribeKind(kind, captionId, barId, init) || !init) {
            continue;
        }
        if (barId == -1) {
            // Nobody took a reference: the initialiser goes here.
            init->AddRef();
            // The count goes 0, 1, 0 and the object is deleted; a Release alone would take it to
            // -1 and delete nothing.
            init->Release();
            continue;
        }
        items.push_back(CreateItem(captionId, barId, init));
    }
}

std::shared_ptr<IItem> CQuorvinReaderFiller::CreateItem(int captionId, int barId,
                                                        CItemInit* init) const
{
    auto item = std::make_shared<CToolItem>();
    item->SetBarId(barId);
    item->SetCaption(ywx::LoadResString(captionId));
    item->SetInitializer(init);
    return item;
}

void CQuorvinReaderFiller::RegisterCommands()
{
    auto& profile = ToolBar::CToolCommandManager::Profile(GetProfileName());
    // The ribbon and its file menu hold every command the bars can show.
    Ribbons::CRBRibbonFiller ribbon;
    // Existing entries are kept, so a command in both trees has the ribbon's description, and a
    // second Build does not undo the combo boxes that initialisers made of commands.
    if (const auto tree = ribbon.Fill(nullptr)) {
        profile.UpdateFromTree(*tree, true);
    }
    Ribbons::CFileMenuBtnItem fileMenu;
    if (const auto tree = fileMenu.Fill(nullptr)) {
        profile.UpdateFromTree(*tree, true);
    }
}

QString CQuorvinReaderFiller::GetProfileName() const
{
    return ywx::CMainFrameBase::CommandProfile();
}

}  // namespace nmQVUI::DataFilling
