#pragma once

#include <QAbstractListModel>
#include <QCursor>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <cstdint>
#include <vector>

#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "panels/common/CQVPalette.h"
#include "ui/dialogs/CHelpDlg.h"

class QButtonGroup;
class QComboBox;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace ywxpu {
class IPUPicture;
}

namespace ywx {

class CProject;
class ISelectAction;
class ISelectionChange;
class XChPerson;
class XChPosition;
class XChSubChart;

// The photo list: a pointing hand over a photo, the arrow elsewhere.
class CMyListCtrl : public QListView {
public:
    explicit CMyListCtrl(QWidget* parent = nullptr);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
};

// The photos of the listed boxes: a label and a 72 x 72 thumbnail each, the thumbnail made
// when the list first shows it and kept.
class CFindByPhotoModel final : public QAbstractListModel {
public:
    struct SEntry {
        XPtr<XChPosition> position;
        XPtr<ywxpu::IPUPicture> picture;
        QString label;
        mutable QPixmap thumbnail;
        mutable bool made = false;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void Reset(std::vector<SEntry> entries);
    XChPosition* PositionAt(int row) const;
    const SEntry* EntryAt(int row) const;
    int ThumbnailsMade() const { return m_made; }

private:
    std::vector<SEntry> m_entries;
    mutable int m_made = 0;
};

// The Find by Photo panel: the photos of the people in the active chart; a click selects the
// person's box in the chart view.
class CXFindByPhoto : public CHelpDlg, public INotifyElement, public CQVPalette {
public:
    // Where the photos are looked for.
    enum EScope : int32_t {
        kScopeSelection = -1,
        kScopeSubChart = 0,
        kScopeHierarchy = 1,
        kScopeChart = 2,
    };
    static constexpr int kThumbnailSize = 72;
    static constexpr int kPanelWidth = 450;
    // The designed height of the panel's client area.
    static constexpr int kDesignedHeight = 264;
    static constexpr int kHelpAlternative = 64;
    static constexpr int kHelpDefault = 76;
    static constexpr int kStrCaption = 12964;
    static constexpr uint32_t kWhite = 0xFFFFFF;

    explicit CXFindByPhoto(IPaletteManager* owner, XChartApp* app = nullptr);
    ~CXFindByPhoto() override;

    bool Create(XChartApp* app, QWidget* parent);
    void SetSource(CProject* project, XChSubChart* subChart, ISelectAction* viewAction);
    void EnableControls(bool enable);
    void Clear();
    void ShowPanel();
    void Rebuild();
    // The active chart view changed (or another view became active).
    void OnActiveChartChanged(ISelectionChange* source);

    int32_t GetScope() const { return m_scope; }
    bool IsStale() const { return m_stale; }
    CMyListCtrl* GetPhotoList() const { return m_list; }
    CFindByPhotoModel* GetPhotoModel() const { return m_model; }
    QRadioButton* GetSubChartButton() const { return m_subChartButton; }
    QRadioButton* GetChartButton() const { return m_chartButton; }
    QRadioButton* GetSelectionButton() const { return m_selectionButton; }
    QPushButton* GetCloseButton() const { return m_closeButton; }
    // Updates the Close button: shown only while the panel floats.
    void UpdateCloseButton();

    // The handlers of the list: a click, a double click and a change of the current item.
    void OnListClick();
    void OnListDoubleClick();
    void OnItemSelected();

    // ---- CQVPalette ----
    int GetPaletteId() const override { return kFindByPhoto; }
    QIcon GetIcon() const override;
    void GetCaption(QString& out) const override;
    QWidget* GetWnd() override { return this; }
    bool IsSelfDeleting() const override { return true; }
    QSize GetDefaultSize() const override { return {kPanelWidth, kDesignedHeight + 10}; }
    QSize GetMinSize() const override { return GetDefaultSize(); }
    void OnShowChanged(bool shown) override;

    // ---- CHelpDlg ----
    int GetHelpContextId() const override;

    // ---- INotifyElement ----
    void OnChange(XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(XObj*) override {}
    void OnProjectClosing(XObj* project) override;

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool HasViewSelection() const;
    std::vector<XChPosition*> SelectedPositions() const;
    void OnScopeChosen(int32_t scope);
    void OnSelectionScope();
    static void VisitPosition(XChPosition* position, void* context);
    bool AddPositionPhoto(XChPosition* position, CFindByPhotoModel::SEntry& entry);
    QString LabelOf(XChPosition* position) const;

    XChartApp* m_app = nullptr;
    int32_t m_scope = kScopeSubChart;
    bool m_alternativeHelp = false;
    CMyListCtrl* m_list = nullptr;
    CFindByPhotoModel* m_model = nullptr;
    QComboBox* m_scopeList = nullptr;
    QCheckBox* m_navigateBox = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QRadioButton* m_subChartButton = nullptr;
    QRadioButton* m_chartButton = nullptr;
    QRadioButton* m_selectionButton = nullptr;
    XPtr<CProject> m_project;
    XPtr<XChSubChart> m_subChart;
    ISelectAction* m_viewAction = nullptr;
    // The window behind the view action, when it is one: a closed view is not gone to.
    QPointer<QObject> m_viewWindow;
    bool m_viewIsWindow = false;
    bool m_clickPending = false;
    bool m_beforeFirstClick = true;
    bool m_shown = false;
    bool m_stale = false;
    bool m_forcedNavigation = false;
    // Filled while a rebuild runs.
    std::vector<CFindByPhotoModel::SEntry> m_building;
    QSet<XChPerson*> m_listedPersons;
    std::vector<XChPosition*> m_selectedPositions;
    // The project's field ids in its order and its first designated field, read once a rebuild.
    std::vector<int32_t> m_fieldIds;
    int32_t m_labelFieldId = -1;
};

CQVPalette* CreateFindByPhoto(IPaletteManager* owner, QWidget* parent, XChartApp* app);

}  // namespace ywx
