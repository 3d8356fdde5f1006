#pragma once

#include <memory>

#include "ui/toolbars/IToolFiller.h"

namespace nmQVUI::DataFilling {

class CItemInit;

// The reader's classic toolbars: of its four kinds only "Extras", the panel commands, is made.
class CQuorvinReaderFiller : public IToolFiller {
public:
    // Toolbar kinds.
    static constexpr int kKindStandard = 0;
    static constexpr int kKindZoom = 1;
    static constexpr int kKindExtras = 7;
    static constexpr int kKindGroups = 9;
    // Control ids of the bars.
    static constexpr int kStandardBarId = 59392;
    static constexpr int kZoomBarId = 59397;
    static constexpr int kExtrasBarId = 59398;
    static constexpr int kGroupsBarId = 59399;
    // The top dock bar.
    static constexpr int kTopDockBarId = 59419;
    // Caption string ids.
    static constexpr int kStrStandard = 101;
    static constexpr int kStrZoom = 102;
    static constexpr int kStrExtras = 103;
    static constexpr int kStrGroups = 104;

    // The buttons of each kind; one instance for the process.
    class CToolBarButtonInfo : public IUIToolButtonInfo {
    public:
        static const CToolBarButtonInfo& Instance();
        int GetButtonCount(int kind) const override;
        const int* GetButtonIds(int kind) const override;
        int GetDockBarId(int kind) const override;
        bool IsVisibleByDefault(int kind) const override;
        QString GetProfileName() const override;
    };

    int GetDockAfterBarId(int barId) const override;
    void FillItems(ItemList& items) override;
    // Takes the commands of the ribbon and of the file menu, in that order, keeping what the
    // profile already knows.
    void RegisterCommands() override;
    QString GetProfileName() const override;
    void OnDockingEnabled(QMainWindow* /*frame*/, bool /*enabled*/) override {}

    std::shared_ptr<IItem> CreateItem(int captionId, int barId, CItemInit* init) const;

    // Caption string id, control id and a new initialiser of a kind; false for a kind that
    // has none.
    static bool DescribeKind(int kind, int& captionId, int& barId, CItemInit*& init);
};

}  // namespace nmQVUI::DataFilling
