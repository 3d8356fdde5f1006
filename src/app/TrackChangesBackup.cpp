/*
 * Builds the path of a dated project backup, writes the backup, and runs the warning dialog that
 * offers one. Backup calls BuildBackupPath, which gets the folder and the title and then either
 * picks a free name in the backup folder or, without such a folder, asks the user through
 * RunSaveFileDialog. The resulting path goes to SaveProjectToFile. The dialog writes no backup
 * itself: it carries the tick in m_backupChosen, which its caller reads after OK.
 */
#include "app/TrackChangesBackup.h"

#include <QCheckBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include "app/SaveUi.h"
#include "core/CProject.h"
#include "core/XSaveChoice.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "util/PathUtils.h"
#include "util/StringTable.h"
#include "util/UserFolders.h"
#include "util/ui/FileDialogRunner.h"

namespace ywx {

namespace {

constexpr int kStrBackupsFolder = 12390;
constexpr int kStrSaveAsTitle = 61441;
constexpr int kStrBackupFilter = 12464;
constexpr int kStrWarningTitle = 13249;
constexpr int kStrCreateBackup = 13251;
// A path chosen in the dialog is not tested for an existing file afterwards, so the dialog is
// asked to prompt before overwriting.
constexpr uint32_t kBackupDialogFlags = kOfnOverwritePrompt | kOfnHideReadOnly | kOfnPathMustExist;
constexpr int kBackupBufferLength = 260;
// A number after the date is read only from a remainder this short.
constexpr qsizetype kMaxNumberLength = 8;
const QLatin1String kBackupExtension(".qvx");
const QLatin1String kDefaultProjectExtension("qvx");

QString BackupsFolderName()
{
    // Loaded on the first call and kept, so the folder has one name for the whole run.
    static const QString name = LoadResString(kStrBackupsFolder);
    return name;
}

// The leading digits of the text as a number; 0 when it starts with none.
int LeadingNumber(const QString& text)
{
    int value = 0;
    for (const QChar c : text) {
        // isDigit also accepts the digits of other scripts; their codes lie above '9' and would
        // spoil the sum below. The text "12b" gives 12.
        if (!c.isDigit() || c.unicode() > '9') {
            break;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// The highest running number of Title_Date_N.qvx in the folder; 0 when none.
int HighestBackupNumber(const QString& folder, const QString& stem)
{
    // The closing underscore keeps out the plain Title_Date.qvx, which has no number.
    const QString prefix = stem + QLatin1Char('_');
    int highest = 0;
    // Hidden files are listed too, because they occupy a name just as visible ones do.
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (!name.startsWith(prefix) || !name.endsWith(kBackupExtension, Qt::CaseInsensitive)) {
            continue;
        }
        const QString title = name.left(name.size() - kBackupExtension.size());
        const QString remainder = title.mid(title.lastIndexOf(QLatin1Char('_')) + 1);
        // At most 7 characters get through, so the number cannot exceed 9999999 and fits an int.
        // Plan_20240131_12.qvx leaves "12" and counts as 12; Plan_20240131_old.qvx leaves "old"
        // and counts as 0.
        if (remainder.size() < kMaxNumberLength) {
            highest = std::max(highest, LeadingNumber(remainder));
        }
    }
    return highest;
}

}  // namespace

bool CTCFileNameBuilder::GetUserChartFolder(QString& folder)
{
    return EnsureChartFolder(folder);
}

bool CTCFileNameBuilder::GetBackupFolder(QString& folder)
{
    QString chartFolder;
    if (!GetUserChartFolder(chartFolder) || chartFolder.isEmpty()) {
        // No chart folder: the caller asks where the backup goes.
        return false;
    }
    const QString backups = CombinePath(chartFolder, BackupsFolderName());
    const QFileInfo info(backups);
    // A plain file that has the folder's name ends here as well, since no folder can be made in
    // its place.
    if (!info.isDir() && (info.exists() || !QDir().mkdir(backups))) {
        folder = chartFolder;
        return false;
    }
    folder = backups;
    return true;
}

bool CTrackChangesBackuper::GetProjectTitle(QString& title) const
{
    CProject* project = Project();
    if (project == nullptr) {
        return false;
    }
    QString path;
    // An empty path counts as no path, so the project's own text names the backup then.
    if (project->GetFilePath(path) && !path.isEmpty()) {
        title = GetFileTitleOfPath(path, false);
        return true;
    }
    QString name;
    if (project->GetSecondText(name)) {
        title = name;
        return true;
    }
    return false;
}

QString CTrackChangesBackuper::GetDateText() const
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

bool CTrackChangesBackuper::BuildBackupPath(QString& path, int /*unused*/)
{
    QString folder;
    const bool inFolder = GetBackupFolder(folder);
    QString title;
    if (!GetProjectTitle(title)) {
        return false;
    }
    const QString stem = title + QLatin1Char('_') + GetDateText();
    // The user gets the bare file name as the suggestion; a chart folder that GetBackupFolder may
    // have filled in is not used.
    if (!inFolder) {
        path = stem + kBackupExtension;
        return AskBackupPath(path);
    }
    const QString plain = CombinePath(folder, stem) + kBackupExtension;
    if (!QFileInfo::exists(plain)) {
        path = plain;
        return true;
    }
    // With _1 and _4 present the new name ends in _5, as gaps are not filled. When only the plain
    // file exists, the highest number is 0 and the new name ends in _1.
    const int next = HighestBackupNumber(folder, stem) + 1;
    path = CombinePath(folder, stem) + QLatin1Char('_') + QString::number(next) + kBackupExtension;
    return true;
}

bool CTrackChangesBackuper::AskBackupPath(QString& path)
{
    FileDialogRequest request;
    request.dialogFlags = kBackupDialogFlags;
    request.title = LoadResString(kStrSaveAsTitle);
    request.filter = LoadResString(kStrBackupFilter);
    request.fileBuffer = path;
    request.defaultExtension = kDefaultProjectExtension;
    request.bufferLength = kBackupBufferLength;
    // An accepted dialog with an empty name is treated like Cancel. In both cases path still holds
    // the suggestion, so callers must go by the result.
    if (!RunSaveFileDialog(request) || request.fileBuffer.isEmpty()) {
        return false;
    }
    path = request.fileBuffer;
    return true;
}

bool CTrackChangesBackuper::Backup()
{
    QString path;
    if (Project() == nullptr || !BuildBackupPath(path, 0)) {
        return false;
    }
    // The project serves as its own XSaveChoice here, so a backup needs neither a document nor a
    // view.
    XSaveChoice* choice = Project();
    return SaveProjectToFile(choice, &path, kFormatByExtension, false) == kFileOk;
}

// ---- The warning ----

CTrackChangesWarningDlg::CTrackChangesWarningDlg(const STrackChangesWarningParams& params)
    : CQVDialog(params.owner),
      m_message(params.text),
      m_showBackupBox(params.showBackupBox),
      m_backupChosen(params.backupTicked)
{
    setWindowTitle(LoadResString(kStrWarningTitle));
    // The object names carry the numeric ids, such as id13249 for the dialog, so a control can be
    // looked up by its id.
    setObjectName(QStringLiteral("id%1").arg(kDialogId));
    auto* column = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("id%1").arg(kIdIcon));
    m_icon->setAlignment(Qt::AlignTop);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("id%1").arg(kIdText));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // The text keeps its width; a longer message makes the dialog taller, not wider.
    m_text->setFixedWidth(m_text->fontMetrics().averageCharWidth() * 60);
    row->addWidget(m_icon);
    row->addWidget(m_text, 1);
    column->addLayout(row);
    m_backupBox = new QCheckBox(LoadResString(kStrCreateBackup), this);
    m_backupBox->setObjectName(QStringLiteral("id%1").arg(kIdBackup));
    column->addWidget(m_backupBox);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTrackChangesWarningDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTrackChangesWarningDlg::reject);
    column->addWidget(buttons);
    // The dialog follows the layout's size hint, so it adapts when OnInitControls sets the text
    // and shows or hides the box.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // Each click updates m_backupChosen; without a click it keeps the value of
    // params.backupTicked.
    connect(m_backupBox, &QCheckBox::toggled, this, [this](bool on) { m_backupChosen = on; });
}

void CTrackChangesWarningDlg::OnInitControls()
{
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(side, side));
    m_backupBox->setVisible(m_showBackupBox);
    {
        // Setting the first tick must not reach the toggled handler. A hidden box is left unticked
        // while m_backupChosen keeps the caller's value, which IsBackupChosen then returns.
        const QSignalBlocker quiet(m_backupBox);
        m_backupBox->setChecked(m_showBackupBox && m_backupChosen);
    }
    m_text->setText(m_message);
}

}  // namespace ywx
