/*
 * Wraps the toolkit's own file dialog and adds a preview pane, a view menu, a split OK button and
 * folders remembered in the settings. The constructors read the settings and connect the list's
 * signals; the controls are built when the dialog is first shown, through EnsureInitialized, which
 * runs OnInitDialog and then OnInitDone. A change in the list goes through NoteCurrentFile to
 * OnSelectionChange, which resolves links and passes real files on to the preview. The OK button
 * and Enter meet in OnOkCommand, which calls accept; done then saves the settings once and lets
 * the preview's window go.
 */
#include "print/filedlg/CQVFileDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QToolButton>
#include <array>

#include "app/AppProfile.h"
#include "print/filedlg/IPreview.h"
#include "ui/controls/CQVContextMenuPopup.h"
#include "ui/controls/CXCoolBtn.h"
#include "ui/dialogs/ProgramHelp.h"
#include "util/StringTable.h"
#include "util/UserFolders.h"

namespace ywx {

namespace {

// Space between the file list and the preview pane.
constexpr int kPreviewGap = 6;
// The longest name the name field takes after its extension changed.
constexpr int kMaxNameLength = 260;

// The macro only marks the texts for translation, so the table holds the untranslated strings.
// Separator and preview entry stand last because BuildViewMenu drops both when no preview is
// allowed.
constexpr nmQVUI::SQVMenuEntry kViewMenu[] = {
    {kCmdViewList, QT_TRANSLATE_NOOP("ContextMenu", "&List")},
    {kCmdViewDetails, QT_TRANSLATE_NOOP("ContextMenu", "&Details")},
    {nmQVUI::CQVContextMenuPopup::kSeparatorCommand, nullptr},
    {kCmdViewPreview, QT_TRANSLATE_NOOP("ContextMenu", "Pre&view")},
};

QString Section()
{
    return QString::fromLatin1(kFileDialogSection);
}

// The settings value of a folder kind; empty for a kind without one.
QString FolderValueOfKind(int kind)
{
    // These strings are the keys under which folders are stored, so changing one makes the folders
    // already remembered under it unreachable.
    switch (kind) {
        case kFolderCharts:
            return QStringLiteral("ChartPath");
        case kFolderPictures:
            return QStringLiteral("PicPath");
        case kFolderDeltaRep:
            return QStringLiteral("DeltaRep");
        case kFolderExports:
            return QStringLiteral("ExportFiles");
        case kFolderProfileSymbols:
            return QStringLiteral("ProfilesIcons");
        default:
            return QString();
    }
}

// An empty folder stays empty; with a slash added it would turn into the root folder.
QString WithTrailingSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

// Relies on the view mode constants being consecutive from kViewLargeIcons to kViewTiles.
bool IsKnownViewMode(int mode)
{
    return mode >= kViewLargeIcons && mode <= kViewTiles;
}

// The extension a filter entry names: ".qvxt" of "Template Files (*.qvxt)"; empty when it
// names none.
QString ExtensionOfFilter(const QString& filter)
{
    // Drops the closing parenthesis. "Template Files (*.qvxt)" becomes "Template Files (*.qvxt",
    // and the text after the star is ".qvxt".
    const QString text = filter.left(filter.size() - 1);
    const qsizetype star = text.indexOf(QStringLiteral("*."));
    if (star < 0) {
        return QString();
    }
    QString extension = text.mid(star + 1);
    // Only the first pattern of an entry that lists several.
    const qsizetype end = extension.indexOf(QRegularExpression(QStringLiteral("[\\s;,)]")));
    if (end >= 0) {
        extension.truncate(end);
    }
    // "*.*" names no extension.
    if (extension.contains(QLatin1Char('*')) || extension.size() < 2) {
        return QString();
    }
    return extension;
}

}  // namespace

// Uses the common settings value for the pane switch, with 0 as default, so the pane stays off
// until a stored value turns it on.
CQVFileDialog::CQVFileDialog(bool open, const QString& defaultExtension, const QString& fileName,
                             QFileDialog::Options options, const QString& filter, QWidget* parent,
                             int dialogFlags)
    : QFileDialog(parent), m_open(open), m_dialogFlags(dialogFlags)
{
    Construct(defaultExtension, fileName, options, filter, kPreviewValue, 0);
}

CQVFileDialog::CQVFileDialog(bool open, const QString& defaultExtension, const QString& fileName,
                             QFileDialog::Options options, const QString& filter, QWidget* parent,
                             int dialogFlags, const char* previewValue, int previewDefault)
    : QFileDialog(parent), m_open(open), m_dialogFlags(dialogFlags)
{
    Construct(defaultExtension, fileName, options, filter, previewValue, previewDefault);
}

// Shared body of both constructors. It relies on m_open and m_dialogFlags being set already, and
// keeps previewValue as a bare pointer that SaveDialogSettings reads when the dialog closes, so
// the string must outlive the dialog.
void CQVFileDialog::Construct(const QString& defaultExtension, const QString& fileName,
                              QFileDialog::Options options, const QString& filter,
                              const char* previewValue, int previewDefault)
{
    // The toolkit's widget dialog is forced because the controls are looked up later by object
    // name, and a native dialog would have none of them.
    setOptions(options | QFileDialog::DontUseNativeDialog);
    setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    QString suffix = defaultExtension;
    if (suffix.startsWith(QLatin1Char('.'))) {
        suffix.remove(0, 1);
    }
    setDefaultSuffix(suffix);
    if (!filter.isEmpty()) {
        setNameFilter(filter);
    }
    if (!fileName.isEmpty()) {
        selectFile(fileName);
    }
    m_previewValue = previewValue;
    // A save dialog never gets a pane, whatever its flags say. m_previewOn can start true only
    // when the pane is allowed.
    m_previewAllowed = m_open && (m_dialogFlags & kDlgAllowPreview) != 0;
    m_previewOn =
        m_previewAllowed &&
        AppProfile::GetInt(Section(), QString::fromLatin1(m_previewValue), previewDefault) != 0;
    const int mode = AppProfile::GetInt(Section(), QString::fromLatin1(kViewModeValue), kViewList);
    // A stored number outside the known modes falls back to the list. A known mode other than list
    // or details is kept, shown as a list by ApplyViewMode, and written back unless the user picks
    // another.
    m_viewMode = IsKnownViewMode(mode) ? mode : kViewList;

    // Connected last, so the selectFile call above does not reach NoteCurrentFile while the object
    // is still being built.
    connect(this, &QFileDialog::currentChanged, this, &CQVFileDialog::NoteCurrentFile);
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
        OnFolderChange();
        // The folder itself is noted as the current item. OnSelectionChange sees a directory and
        // empties the preview, so no file of the folder just left stays on show.
        NoteCurrentFile(folder);
    });
}

CQVFileDialog::~CQVFileDialog()
{
    DetachPreview();
}

// A parent widget destroys its children, so a preview window inside this dialog is released before
// the dialog goes. The ancestor test leaves alone a window that now sits elsewhere. Both done and
// the destructor call this, the latter for a dialog that was never closed through done.
void CQVFileDialog::DetachPreview()
{
    if (m_preview != nullptr && m_preview->GetWindow() != nullptr &&
        m_preview->GetWindow()->parentWidget() != nullptr && isAncestorOf(m_preview->GetWindow())) {
        m_preview->ReleaseWindow();
    }
}

// A stored folder wins and is returned as it was saved. Without one, pictures use the pictures
// folder, profile symbols a subfolder of the chart folder, and the other kinds the chart folder
// itself. The path is cleared first, so a kind without a settings value returns false with an
// empty path.
bool CQVFileDialog::GetRememberedFolder(int kind, QString& path)
{
    path.clear();
    const QString value = FolderValueOfKind(kind);
    if (value.isEmpty()) {
        return false;
    }
    const QString stored = AppProfile::GetString(Section(), value);
    if (!stored.isEmpty()) {
        path = stored;
        return true;
    }
    switch (kind) {
        case kFolderPictures: {
            const bool found = GetPicturesFolder(path);
            path = WithTrailingSlash(path);
            return found;
        }
        case kFolderProfileSymbols: {
            QString charts;
            if (!EnsureChartFolder(charts)) {
                return false;
            }
            // A chart folder "D:/charts" gives "D:/charts/symbols/". The folder name is only put
            // together here, not created.
            path = WithTrailingSlash(charts) + QStringLiteral("symbols/");
            return true;
        }
        default: {
            const bool found = EnsureChartFolder(path);
            path = WithTrailingSlash(path);
            return found;
        }
    }
}

// Saving an empty folder stores an empty string, which GetRememberedFolder treats as nothing
// stored, so the kind goes back to its default folder.
void CQVFileDialog::SaveRememberedFolder(int kind, const QString& folder)
{
    const QString value = FolderValueOfKind(kind);
    if (value.isEmpty()) {
        return;
    }
    AppProfile::WriteString(Section(), value, WithTrailingSlash(folder));
}

// A relative path is resolved against the current directory first. "D:/charts/a.qvxt" gives
// "D:/charts/", and an empty path gives an empty string rather than the current directory.
QString CQVFileDialog::FolderOfPath(const QString& path)
{
    if (path.isEmpty()) {
        return QString();
    }
    return WithTrailingSlash(QFileInfo(path).absolutePath());
}

void CQVFileDialog::SetHelpId(int helpId)
{
    if (helpId != kNoHelpContext) {
        m_helpId = helpId;
    }
}

// The shared file dialog id is split into separate topics for opening and saving, 0 stands for no
// id set and gives the default topic, and any other id is used unchanged.
int CQVFileDialog::HelpTopic() const
{
    if (m_helpId == kFileDialogHelpId) {
        return m_open ? kOpenDialogHelpTopic : kSaveDialogHelpTopic;
    }
    return m_helpId == 0 ? kDefaultHelpContext : m_helpId;
}

void CQVFileDialog::ShowHelp()
{
    ShowProgramHelp(HelpTopic(), kHelpShowContext);
}

// Gives an empty string when nothing is selected, since value(0) tolerates an empty list.
QString CQVFileDialog::GetPathName() const
{
    return selectedFiles().value(0);
}

// The link replaces the chosen path only when a derived dialog both reports a link and can deliver
// its path; otherwise the plain selection is the result.
QString CQVFileDialog::GetResultPath()
{
    QString link;
    if (IsLinkChosen() && GetLinkPath(link)) {
        return link;
    }
    return GetPathName();
}

// Null until OnInitDialog has run.
nmQVUI::CXCoolBtn* CQVFileDialog::GetOkButton() const
{
    return m_okButton;
}

// Like the two lookups below, this depends on the object name the toolkit gives its own control,
// so callers have to allow for null.
QLineEdit* CQVFileDialog::FileNameEdit() const
{
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QComboBox* CQVFileDialog::FileTypeCombo() const
{
    return findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
}

QSplitter* CQVFileDialog::ListSplitter() const
{
    return findChild<QSplitter*>(QStringLiteral("splitter"));
}

// The preview's own window counts only while it is inside this dialog. Otherwise the placeholder
// answers, which is null when no preview is allowed or after LayoutControls has given it up.
QWidget* CQVFileDialog::PreviewWidget() const
{
    if (m_preview != nullptr && m_preview->GetWindow() != nullptr &&
        isAncestorOf(m_preview->GetWindow())) {
        return m_preview->GetWindow();
    }
    return m_placeholder;
}

// The set-up waits until here because OnInitDialog and OnInitDone are virtual, and a call from the
// constructor would not reach a derived override. By now the caller has also set the preview and
// the OK caption that the set-up reads.
void CQVFileDialog::setVisible(bool visible)
{
    if (visible) {
        EnsureInitialized();
    }
    QFileDialog::setVisible(visible);
    if (visible) {
        ApplyViewMode();
    }
}

void CQVFileDialog::EnsureInitialized()
{
    if (m_initialized) {
        return;
    }
    // Set before the steps run, so a nested call made during the set-up returns at once instead of
    // building the controls twice.
    m_initialized = true;
    OnInitDialog();
    OnInitDone();
}

void CQVFileDialog::OnInitDialog()
{
    // The split OK button takes the standard button's place; the standard one stays hidden and
    // lends it its enabled state.
    auto* box = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    const QString caption = !m_okCaption.isEmpty() ? m_okCaption
                            : m_open               ? LoadResString(kStrOpenCaption)
                                                   : LoadResString(kStrSaveCaption);
    m_okButton = new nmQVUI::CXCoolBtn(this);
    m_okButton->setObjectName(QStringLiteral("id%1").arg(kIdOk));
    m_okButton->setText(caption);
    m_okButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_okButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The button's main part sends no command id of its own: it is the dialog's OK.
    m_okButton->SetCommandHandler(
        [this](int commandId) { OnOkCommand(commandId == 0 ? kIdOk : commandId); });
    if (box != nullptr) {
        m_standardOk = box->button(m_open ? QDialogButtonBox::Open : QDialogButtonBox::Save);
        box->addButton(m_okButton, QDialogButtonBox::AcceptRole);
        if (m_standardOk) {
            m_standardOk->hide();
            // Copies the state once here; later changes arrive through eventFilter, which needs
            // the filter installed on the hidden button.
            m_okButton->setEnabled(m_standardOk->isEnabled());
            m_standardOk->installEventFilter(this);
        }
    }

    // After the dialog's own handling of the choice, which filters the list.
    if (QComboBox* types = FileTypeCombo()) {
        connect(types, &QComboBox::activated, this,
                [this](int index) { OnFilterChange(index + 1); });
    }

    // The view menu replaces the list's own two mode buttons.
    auto* viewButton = new QToolButton(this);
    viewButton->setObjectName(QStringLiteral("id%1").arg(kIdViewButton));
    viewButton->setText(tr("View"));
    viewButton->setPopupMode(QToolButton::InstantPopup);
    connect(viewButton, &QToolButton::pressed, this, [this, viewButton] {
        nmQVUI::CQVContextMenuPopup* menu = BuildViewMenu();
        // BuildViewMenu leaves the menu to its caller. A new one is built for each press, so its
        // marks match the current state, and it deletes itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(viewButton->mapToGlobal(viewButton->rect().bottomLeft()));
        // popup returns without waiting for a choice, so the button is raised here and does not
        // stay drawn as pressed.
        viewButton->setDown(false);
    });
    if (auto* detail = findChild<QToolButton*>(QStringLiteral("detailModeButton"))) {
        if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
            // In the toolkit's layout this cell holds the row of navigation buttons. Its type and
            // contents are checked at each step, so a different layout leaves the row untouched.
            if (QLayoutItem* item = grid->itemAtPosition(0, 1); item && item->layout()) {
                auto* row = qobject_cast<QBoxLayout*>(item->layout());
                const int at = row != nullptr ? row->indexOf(detail) : -1;
                if (row != nullptr && at >= 0) {
                    row->insertWidget(at + 1, viewButton);
                }
            }
        }
        detail->hide();
    }
    if (auto* list = findChild<QToolButton*>(QStringLiteral("listModeButton"))) {
        list->hide();
    }

    if (m_previewAllowed) {
        auto* placeholder = new QWidget;
        placeholder->setObjectName(QStringLiteral("id%1").arg(kIdPreviewPlaceholder));
        placeholder->setMinimumWidth(1);
        // Added as the splitter's last widget, which puts the pane directly after the file list.
        // ShowPreviewArea relies on this when it treats the widget before the pane as the list.
        if (QSplitter* splitter = ListSplitter()) {
            splitter->addWidget(placeholder);
            splitter->setHandleWidth(kPreviewGap);
            splitter->setCollapsible(splitter->indexOf(placeholder), false);
        } else {
            placeholder->setParent(this);
        }
        placeholder->hide();
        m_placeholder = placeholder;
    }
}

void CQVFileDialog::OnInitDone()
{
    // indexOf gives -1 when the selected filter is not in the list; the first type is used then.
    m_filterIndex = std::max(0, static_cast<int>(nameFilters().indexOf(selectedNameFilter())));
    if (m_firstLayoutPending) {
        LayoutControls();
        // Cleared only after the layout, because resizeEvent ignores resizes while it is set and
        // the controls may not exist before this point.
        m_firstLayoutPending = false;
    }
}

void CQVFileDialog::LayoutControls()
{
    if (!m_previewAllowed) {
        LayoutExtraControls(true);
        return;
    }
    // On success the placeholder is given up and PreviewWidget answers with the preview's own
    // window. On failure the placeholder remains as the pane.
    if (m_preview != nullptr && m_preview->CreateOnPlaceholder(kIdPreviewPlaceholder, this)) {
        m_placeholder = nullptr;
        if (QSplitter* splitter = ListSplitter()) {
            if (QWidget* pane = m_preview->GetWindow()) {
                splitter->setCollapsible(splitter->indexOf(pane), false);
            }
        }
        m_preview->EnablePreview(m_previewOn);
        // An empty path starts the preview without a file.
        m_preview->RequestPreview(QString());
    }
    ShowPreviewArea();
    LayoutExtraControls(true);
}

void CQVFileDialog::RelayoutAfterResize()
{
    if (m_previewOn) {
        ShowPreviewArea();
    }
    // False tells the derived dialogs that this is a later pass and not the first layout.
    LayoutExtraControls(false);
}

void CQVFileDialog::ShowPreviewArea()
{
    if (!m_previewAllowed) {
        return;
    }
    QWidget* pane = PreviewWidget();
    if (pane == nullptr) {
        return;
    }
    if (!m_previewOn) {
        pane->hide();
        return;
    }
    pane->show();
    QSplitter* splitter = ListSplitter();
    const int at = splitter != nullptr ? splitter->indexOf(pane) : -1;
    // The pane needs a neighbour before it to share the width with, so index 0 and -1 (not in the
    // splitter) both end here.
    if (at < 1) {
        return;
    }
    // The list and the pane share what the places bar leaves, in equal halves.
    splitter->refresh();
    QList<int> sizes = splitter->sizes();
    int total = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        total += sizes[i];
    }
    int others = 0;
    for (int i = 0; i < at - 1; ++i) {
        others += sizes[i];
    }
    // With sizes 150, 500 and 101 and the pane at index 2, total is 751 and others 150. The 601
    // left give half = 300 for the pane and 301 for the list, so the odd pixel goes to the list
    // and the sum stays 751. Each resize with the pane on splits evenly again, also after the user
    // dragged the handle.
    const int half = std::max(0, (total - others) / 2);
    sizes[at - 1] = total - others - half;
    sizes[at] = half;
    splitter->setSizes(sizes);
    pane->update();
}

void CQVFileDialog::resizeEvent(QResizeEvent* event)
{
    QFileDialog::resizeEvent(event);
    if (!m_firstLayoutPending) {
        RelayoutAfterResize();
    }
}

nmQVUI::CQVContextMenuPopup* CQVFileDialog::BuildViewMenu()
{
    auto* menu = new nmQVUI::CQVContextMenuPopup(this);
    menu->LoadForWindow(this, kViewMenu);
    menu->SetCommandHandler([this](int commandId) { OnViewCommand(commandId); });
    if (m_previewAllowed) {
        menu->SetItemMark(kCmdViewPreview, m_previewOn, false, true);
    } else {
        menu->RemoveItem(kCmdViewPreview, true);
        // The separator that is now last.
        menu->RemoveItem(static_cast<int>(menu->actions().size()) - 1, false);
    }
    // Any mode other than details marks List, matching what ApplyViewMode shows.
    menu->SetItemMark(m_viewMode == kViewDetails ? kCmdViewDetails : kCmdViewList, true, true,
                      true);
    return menu;
}

void CQVFileDialog::OnViewCommand(int commandId)
{
    switch (commandId) {
        case kCmdViewList:
            m_viewMode = kViewList;
            ApplyViewMode();
            break;
        case kCmdViewDetails:
            m_viewMode = kViewDetails;
            ApplyViewMode();
            break;
        case kCmdViewPreview:
            TogglePreview();
            break;
        default:
            break;
    }
}

void CQVFileDialog::ApplyViewMode()
{
    setViewMode(m_viewMode == kViewDetails ? QFileDialog::Detail : QFileDialog::List);
}

void CQVFileDialog::TogglePreview()
{
    if (!m_previewAllowed) {
        return;
    }
    m_previewOn = !m_previewOn;
    if (m_preview != nullptr) {
        if (m_previewOn) {
            // OnFileNameChange requests nothing while the pane is off, so the file chosen in the
            // meantime has to be requested when it is switched on.
            m_preview->RequestPreview(m_currentPath);
        }
        m_preview->EnablePreview(m_previewOn);
    }
    ShowPreviewArea();
}

void CQVFileDialog::NoteCurrentFile(const QString& path)
{
    m_selectedPath = path;
    OnSelectionChange();
}

// Turns the noted item into m_currentPath, the file to preview. A missing file, a folder or a link
// to a folder clears both path and preview, while a dangling link returns early and leaves both as
// they were.
void CQVFileDialog::OnSelectionChange()
{
    QString path = m_selectedPath;
    const QFileInfo info(path);
    if (!path.isEmpty() && info.isSymLink()) {
        // A link is previewed as its target; a dangling one is never taken as the name.
        const QFileInfo target(info.symLinkTarget());
        if (info.symLinkTarget().isEmpty() || !target.exists()) {
            if (QLineEdit* edit = FileNameEdit()) {
                edit->clear();
            }
            return;
        }
        path = target.absoluteFilePath();
    }
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists() || file.isDir()) {
        if (m_preview != nullptr) {
            m_preview->RequestPreview(QString());
        }
        m_currentPath.clear();
        return;
    }
    // A repeated signal for the same file does not load the preview again.
    if (path != m_currentPath) {
        m_currentPath = path;
        OnFileNameChange();
    }
}

void CQVFileDialog::OnFileNameChange()
{
    if (m_preview != nullptr && !m_currentPath.isEmpty() && m_previewOn) {
        m_preview->RequestPreview(m_currentPath);
    }
}

// Does nothing itself; derived dialogs override it to react to a folder change. It runs before the
// new folder is noted as the current item.
void CQVFileDialog::OnFolderChange() {}

void CQVFileDialog::OnFilterChange(int filterIndex)
{
    // The index is 1-based, so 1 reads the first filter. An index outside the list reads as an
    // empty text and leaves the name alone.
    const QString extension = ExtensionOfFilter(nameFilters().value(filterIndex - 1));
    if (!extension.isEmpty()) {
        if (QLineEdit* edit = FileNameEdit(); edit != nullptr && !edit->text().isEmpty()) {
            QString name = edit->text();
            // Only the part after the last dot is replaced: "report.txt" with "*.qvxt" becomes
            // "report.qvxt", and "report" without a dot simply gains the extension.
            const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0) {
                name.truncate(dot);
            }
            name += extension;
            edit->setText(name.left(kMaxNameLength));
        }
    }
    m_filterIndex = filterIndex - 1;
}

// Commands other than OK have no effect here; a derived dialog that adds a button menu handles
// them in its override. The enabled test is needed because Enter comes here without passing
// through the button.
void CQVFileDialog::OnOkCommand(int commandId)
{
    if (commandId == kIdOk && (!m_okButton || m_okButton->isEnabled())) {
        accept();
    }
}

// CanAcceptFile lets a derived dialog refuse the file, which keeps the dialog open.
void CQVFileDialog::accept()
{
    if (!CanAcceptFile()) {
        return;
    }
    // Takes the type from the dialog itself, because a type selected by code does not raise the
    // combo box signal that calls OnFilterChange. An unknown filter keeps the last index.
    const qsizetype index = nameFilters().indexOf(selectedNameFilter());
    if (index >= 0) {
        m_filterIndex = static_cast<int>(index);
    }
    QFileDialog::accept();
}

// Accepting and cancelling both end here, so view mode and pane switch are saved either way, once
// per dialog object.
void CQVFileDialog::done(int result)
{
    if (!m_settingsSaved) {
        m_settingsSaved = true;
        SaveDialogSettings();
    }
    QFileDialog::done(result);
    DetachPreview();
}

void CQVFileDialog::SaveDialogSettings()
{
    // Without a pane m_previewOn is false, and writing it would switch the pane off for the
    // dialogs that do have one.
    if (m_previewAllowed) {
        AppProfile::WriteInt(Section(), QString::fromLatin1(m_previewValue), m_previewOn ? 1 : 0);
    }
    AppProfile::WriteInt(Section(), QString::fromLatin1(kViewModeValue), m_viewMode);
}

void CQVFileDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        ShowHelp();
        event->accept();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        // The split button is no push button, so the dialog's default-button handling misses
        // it.
        OnOkCommand(kIdOk);
        event->accept();
        return;
    }
    QFileDialog::keyPressEvent(event);
}

bool CQVFileDialog::event(QEvent* event)
{
    // The help button of the title bar opens the same topic as F1. Returning true keeps the event
    // from the base class.
    if (event->type() == QEvent::EnterWhatsThisMode) {
        ShowHelp();
        return true;
    }
    return QFileDialog::event(event);
}

// Keeps the split button's enabled state equal to that of the hidden standard button. The event is
// only observed, as the base class still decides the return value.
bool CQVFileDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_standardOk && event->type() == QEvent::EnabledChange && m_okButton) {
        m_okButton->setEnabled(m_standardOk->isEnabled());
    }
    return QFileDialog::eventFilter(watched, event);
}

}  // namespace ywx
