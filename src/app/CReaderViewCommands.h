#pragma once

#include <QKeySequence>
#include <QString>
#include <map>
#include <vector>

class QAction;
class QMenu;

namespace ywx {

class CQuorvinReaderView;

// The commands of a reader view as actions (the command id in data() and in the object name
// "command<id>"), with the rules that enable and check them. Commands whose work another part
// of the program does that this program does not have yet stay disabled.
class CReaderViewCommands {
public:
    enum ECommand : int {
        kCmdZoomIn = 32778,
        kCmdZoomOut = 32779,
        kCmdFitToWindow = 32780,
        kCmdShowThumbnail = 32781,
        kCmdZoomTo = 32782,
        kCmdZoomRectangle = 32783,
        kCmdPan = 32784,
        kCmdShowLevelsDialog = 32785,
        kCmdShowBranch = 32786,
        kCmdFind = 32787,
        kCmdDelete = 32794,
        kCmdGroups = 32800,
        kCmdSendToExcel = 32801,
        kCmdCopyFormat = 32802,
        kCmdShowLevel1 = 32837,
        kCmdShowLevel16 = 32852,
        kCmdFitPageWidth = 32861,
        kCmdActualSize = 32862,
        kCmdExportData = 32869,
        kCmdCopyContents = 32871,
        kCmdSelectAll = 32874,
        kCmdSelectAssistants = 32875,
        kCmdSelectCoManagers = 32876,
        kCmdSelectManagers = 32877,
        kCmdSelectNonManagers = 32878,
        kCmdSelectDirectReports = 32879,
        kCmdSelectPeers = 32880,
        kCmdSelectBranch = 32881,
        kCmdSelectLowestLevel = 32882,
        kCmdSelectConnectingLines = 32883,
        kCmdSelectHiddenLines = 32884,
        kCmdSelectFreeFloating = 32885,
        kCmdSelectAnchored = 32886,
        kCmdSelectLevels = 32888,
        kCmdFindNext = 32889,
        kCmdFindByPhoto = 32891,
        kCmdSelectMode = 32895,
        kCmdSelectLocked = 32896,
        kCmdSelectHidden = 32897,
        kCmdZoomWheel = 32908,
        kCmdSelectMultiRecord = 32909,
        kCmdSelectSingleRecord = 32914,
        kCmdSelectLabels = 32931,
        kCmdStack = 33902,
        kCmdShowHide = 353,
        kCmdNoText = 937,
        kCmdSaveXml = 928,
        kCmdSaveTemplate = 931,
        kCmdSaveProject = 933,
        kCmdSaveOlder = 934,
        kCmdSaveJpeg = 935,
        kCmdSaveAs = 57604,
        kCmdPageSetup = 57606,
        kCmdPrint = 57607,
        kCmdPrintDirect = 57608,
        kCmdPrintPreview = 57609,
        kCmdCopy = 57634,
        kCmdCut = 57635,
    };

    explicit CReaderViewCommands(CQuorvinReaderView& view);
    ~CReaderViewCommands();
    CReaderViewCommands(const CReaderViewCommands&) = delete;
    CReaderViewCommands& operator=(const CReaderViewCommands&) = delete;

    // The action of a command id; null for an id the view does not have.
    QAction* Get(int id) const;
    const std::vector<QAction*>& GetActions() const { return m_actions; }
    // Runs the enable and check rules. The rules that walk the scene (hidden boxes, lines,
    // anchored objects, labels) run only with scanScene, when a menu is about to show.
    void UpdateCommands(bool scanScene);
    // Runs the rules when the menu is about to show.
    void WatchMenu(QMenu* menu);

private:
    QAction* Add(int id, const QString& text, const QKeySequence& shortcut = QKeySequence(),
                 bool checkable = false);
    void Execute(int id);
    bool SelectKindEnabled(int id, bool scanScene) const;
    bool AnchoredObjectsEnabled() const;

    CQuorvinReaderView& m_view;
    std::vector<QAction*> m_actions;
    std::map<int, QAction*> m_byId;
};

}  // namespace ywx
