#include "print/filedlg/COpenPictureDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>
#include <thread>

#include "ui/controls/CXCoolBtn.h"
#include "util/IQvImage.h"
#include "util/IQvImgMgr.h"
#include "util/StringTable.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CQvImgMgr.h"

namespace ywx {

namespace {

// How many downloads the dialog's picture manager runs at once.
constexpr int32_t kLinkCheckDownloads = 5;

bool IsWebAddress(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// Restores the cursor when the check ends, whichever way.
class CWaitCursorScope {
public:
    CWaitCursorScope()
    {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~CWaitCursorScope()
    {
        if (m_set) {
            QApplication::restoreOverrideCursor();
        }
    }
    CWaitCursorScope(const CWaitCursorScope&) = delete;
    CWaitCursorScope& operator=(const CWaitCursorScope&) = delete;

private:
    bool m_set = false;
};

}  // namespace

void RunOnWorkerAndWait(IWorkerOperation* object, intptr_t value)
{
    if (object == nullptr) {
        return;
    }
    std::thread worker([object, value] { object->RunWorkerOperation(value); });
    worker.join();
}

bool LoadPictureOnWorker(IQvImage* picture)
{
    if (picture == nullptr) {
        return false;
    }
    if (picture->GetSourceKind() == IQvImage::kImageUrl) {
        // Downloads run on the thread of the picture manager's network access: the wait lets
        // its events run there rather than moving the manager to another thread.
        picture->RequestDownload();
        auto* manager = dynamic_cast<CQvImgMgr*>(picture->GetManager());
        auto* real = dynamic_cast<CQvImg*>(picture);
        if (manager != nullptr && real != nullptr) {
            manager->WaitFor(real);
        } else {
            picture->ApplyResult();
        }
    } else {
        // Reading the size decodes the file, which fails for anything that is no picture.
        CImgPixelInfo info;
        picture->GetInfo(info);
    }
    const uint32_t state = picture->GetState();
    return state == IQvImage::kStateReady || state == IQvImage::kStateDownloaded;
}

COpenPictureDialog::COpenPictureDialog(const QString& defaultExtension, const QString& fileName,
                                       QFileDialog::Options options, const QString& filter,
                                       QWidget* parent, int /*ignored*/)
    : CQVFileDialog(true, defaultExtension, fileName, options, filter, parent,
                    kFolderPictures | kDlgAllowPreview, kPicPreviewValue, 1)
{
}

COpenPictureDialog::~COpenPictureDialog()
{
    ReleasePictureManager();
}

void COpenPictureDialog::ReleasePictureManager()
{
    if (m_pictures != nullptr) {
        m_pictures->Delete();
        m_pictures = nullptr;
    }
}

void COpenPictureDialog::OnInitDialog()
{
    CQVFileDialog::OnInitDialog();
    if (nmQVUI::CXCoolBtn* ok = GetOkButton()) {
        ok->AddMenuItem(kCmdOpenPicture, tr("Open"));
        ok->AddMenuItem(kCmdOpenPictureAsLink, tr("Open as Link"));
    }
}

void COpenPictureDialog::OnOkCommand(int commandId)
{
    switch (commandId) {
        case kCmdOpenPictureAsLink:
            OpenAsLink();
            break;
        case kCmdOpenPicture:
        case kIdOk:
            m_saveChoice = 0;
            CQVFileDialog::OnOkCommand(kIdOk);
            break;
        default:
            break;
    }
}

bool COpenPictureDialog::GetLinkPath(QString& path)
{
    if (!IsLinkChosen() || m_linkPath.isEmpty()) {
        return false;
    }
    path = m_linkPath;
    return true;
}

bool COpenPictureDialog::OpenAsLink()
{
    m_saveChoice = 1;
    const QString text = FileNameEdit() != nullptr ? FileNameEdit()->text().trimmed() : QString();
    // Only a web address is taken as one; anything else names a file.
    if (IsWebAddress(text)) {
        m_isUrl = true;
        m_linkPath = text;
        m_filterIndex = kLinkWeb;
    } else {
        m_isUrl = false;
        m_filterIndex = kLinkFile;
        m_linkPath = GetPathName();
    }
    if (m_pictures == nullptr) {
        m_pictures = CreateImgMgr(nullptr, kLinkCheckDownloads, true);
    }
    if (m_pictures != nullptr) {
        IQvImage* picture = m_isUrl ? m_pictures->GetUrlPicture(m_linkPath, true)
                                    : m_pictures->GetFilePicture(m_linkPath, true);
        bool loaded = false;
        {
            CWaitCursorScope wait;
            loaded = picture != nullptr && LoadPictureOnWorker(picture);
        }
        if (!loaded) {
            m_saveChoice = 0;
            ShowPictureNotFound();
            return false;
        }
    }
    // The typed text is a link, not a file of the folder: the file checks of a plain open do
    // not apply.
    done(QDialog::Accepted);
    return true;
}

void COpenPictureDialog::ShowPictureNotFound()
{
    QMessageBox::warning(this, windowTitle(), LoadResString(kStrImageNotFound), QMessageBox::Ok);
}

void COpenPictureDialog::SaveDialogSettings()
{
    ReleasePictureManager();
    CQVFileDialog::SaveDialogSettings();
}

}  // namespace ywx
