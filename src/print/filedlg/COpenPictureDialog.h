#pragma once

#include <cstdint>

#include "print/filedlg/CQVFileDialog.h"

class IQvImage;
class IQvImgMgr;

namespace ywx {

// An operation that a caller runs on a worker thread and waits for.
class IWorkerOperation {
public:
    virtual void RunWorkerOperation(intptr_t value) = 0;

protected:
    ~IWorkerOperation() = default;
};

// Runs the object's operation with the value on a worker thread and waits until it ended.
void RunOnWorkerAndWait(IWorkerOperation* object, intptr_t value);

// Loads the picture: a web picture downloads (letting events run meanwhile), a file picture is
// read. Answers whether the picture can be shown.
bool LoadPictureOnWorker(IQvImage* picture);

// The picture open dialog: its OK button also offers "Open as Link", which keeps a web address
// or a file path instead of the picture's bytes, once the picture proves to load.
class COpenPictureDialog : public CQVFileDialog {
public:
    // How a link was chosen: the filter index after "Open as Link".
    enum ELinkKind : int {
        kLinkFile = 0,
        kLinkWeb = 1,
    };

    // The caller's dialog flags are not used: a picture dialog keeps the pictures folder and
    // may preview.
    COpenPictureDialog(const QString& defaultExtension, const QString& fileName,
                       QFileDialog::Options options, const QString& filter, QWidget* parent,
                       int ignored = 0);
    ~COpenPictureDialog() override;

    bool IsLinkChosen() override { return m_saveChoice == 1; }
    bool ShouldRememberFolder() override { return !m_isUrl; }
    bool GetLinkPath(QString& path) override;
    void SaveDialogSettings() override;

    // "Open as Link": false when the picture cannot be loaded, and the dialog stays.
    bool OpenAsLink();
    const QString& LinkPath() const { return m_linkPath; }
    bool IsUrl() const { return m_isUrl; }

protected:
    void OnInitDialog() override;
    void OnOkCommand(int commandId) override;
    // Tells the user that the link's picture cannot be loaded.
    virtual void ShowPictureNotFound();

private:
    void ReleasePictureManager();

    IQvImgMgr* m_pictures = nullptr;
    bool m_isUrl = false;
    QString m_linkPath;
};

}  // namespace ywx
