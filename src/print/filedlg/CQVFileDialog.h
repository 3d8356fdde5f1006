#pragma once

#include <QFileDialog>
#include <QPointer>
#include <QString>

#include "print/filedlg/FileDialogIds.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace nmQVUI {
class CQVContextMenuPopup;
class CXCoolBtn;
}  // namespace nmQVUI

namespace ywx {

class IPreview;

// The program's open and save dialog: the toolkit's own file dialog with a preview pane beside
// the file list, a view menu, a split OK button, a file name whose extension follows the chosen
// type, remembered folders and the program's help. Derived dialogs add a row of save choices or
// "Open as Link".
class CQVFileDialog : public QFileDialog {
public:
    // dialogFlags: EFileDialogFlags. filter: "Text (*.a);;Other (*.b)".
    CQVFileDialog(bool open, const QString& defaultExtension, const QString& fileName,
                  QFileDialog::Options options, const QString& filter, QWidget* parent,
                  int dialogFlags);
    ~CQVFileDialog() override;

    // The folder last chosen in dialogs of the kind, else the kind's default folder; false for
    // a kind without a folder or when the default folder cannot be had.
    static bool GetRememberedFolder(int kind, QString& path);
    // Keeps the folder for the kind; other kinds are ignored.
    static void SaveRememberedFolder(int kind, const QString& folder);
    // The folder part of a path, ending with "/".
    static QString FolderOfPath(const QString& path);

    // Set before the dialog runs. The preview is not owned; a help id of -1 keeps the one set.
    void SetPreview(IPreview* preview) { m_preview = preview; }
    void SetOkCaption(const QString& caption) { m_okCaption = caption; }
    void SetHelpId(int helpId);
    int GetHelpId() const { return m_helpId; }

    // The results: the chosen path (the link when one was chosen), the file type (0-based) and
    // the save choice.
    QString GetResultPath();
    int GetFilterIndex() const { return m_filterIndex; }
    int GetSaveChoice() const { return m_saveChoice; }
    QString GetPathName() const;

    bool IsOpenDialog() const { return m_open; }
    bool IsPreviewAllowed() const { return m_previewAllowed; }
    bool IsPreviewOn() const { return m_previewOn; }
    int GetViewMode() const { return m_viewMode; }
    int GetDialogFlags() const { return m_dialogFlags; }
    nmQVUI::CXCoolBtn* GetOkButton() const;
    // The help topic that F1 opens.
    int HelpTopic() const;

    // Runs the set-up once; showing the dialog does it too.
    void EnsureInitialized();
    // The view menu as it would pop up now (the caller owns it), and its commands.
    nmQVUI::CQVContextMenuPopup* BuildViewMenu();
    void OnViewCommand(int commandId);
    // The file the list's current item names; what the dialog previews.
    void NoteCurrentFile(const QString& path);

    void setVisible(bool visible) override;
    void accept() override;
    void done(int result) override;

    // Operations of the derived dialogs.
    virtual void ShowHelp();
    virtual bool IsLinkChosen() { return false; }
    virtual bool ShouldRememberFolder() { return true; }
    virtual bool GetLinkPath(QString& /*path*/) { return false; }
    virtual void OnSelectionChange();
    // The index is 1-based.
    virtual void OnFilterChange(int filterIndex);
    virtual bool CanAcceptFile() { return true; }
    virtual void SaveDialogSettings();
    virtual void LayoutControls();
    virtual void RelayoutAfterResize();
    virtual void LayoutExtraControls(bool /*initial*/) {}
    virtual void ShowPreviewArea();

protected:
    // For dialogs that keep their pane switch under another settings value.
    CQVFileDialog(bool open, const QString& defaultExtension, const QString& fileName,
                  QFileDialog::Options options, const QString& filter, QWidget* parent,
                  int dialogFlags, const char* previewValue, int previewDefault);

    virtual void OnInitDialog();
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

    // The standard controls, or null when the toolkit's dialog has none of the kind.
    QLineEdit* FileNameEdit() const;
    QComboBox* FileTypeCombo() const;
    QSplitter* ListSplitter() const;
    QWidget* PreviewWidget() const;
    // Runs a command of the OK button or its menu.
    virtual void OnOkCommand(int commandId);
    void SetPreviewOn(bool on) { m_previewOn = on; }

    int m_filterIndex = 0;
    int m_saveChoice = 0;
    QString m_currentPath;

private:
    void Construct(const QString& defaultExtension, const QString& fileName,
                   QFileDialog::Options options, const QString& filter, const char* previewValue,
                   int previewDefault);
    void TogglePreview();
    void ApplyViewMode();
    void DetachPreview();

    bool m_open;
    bool m_firstLayoutPending = true;
    bool m_initialized = false;
    bool m_previewOn = false;
    bool m_previewAllowed = false;
    bool m_settingsSaved = false;
    int m_dialogFlags;
    int m_helpId = 0;
    int m_viewMode = kViewList;
    const char* m_previewValue = kPreviewValue;
    QString m_okCaption;
    QString m_selectedPath;
    IPreview* m_preview = nullptr;
    QPointer<QWidget> m_placeholder;
    QPointer<nmQVUI::CXCoolBtn> m_okButton;
    QPointer<QPushButton> m_standardOk;
};

}  // namespace ywx
