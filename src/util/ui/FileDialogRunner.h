#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace ywx {

class IPreview;
class IScaleProvider;
class ISaveTypeMgr;
class XChartApp;

// The common-dialog flags that a request may carry in its dialog flags. Only the ones listed
// change what the dialog does here; every other bit is kept and ignored.
enum EFileDialogOfnFlags : uint32_t {
    kOfnReadOnly = 0x1,
    kOfnOverwritePrompt = 0x2,
    kOfnHideReadOnly = 0x4,
    kOfnNoChangeDir = 0x8,
    kOfnPathMustExist = 0x800,
    kOfnFileMustExist = 0x1000,
    kOfnNoDereferenceLinks = 0x100000,
};

// Request flags beside the folder kind (EFileDialogFlags: bits 0-3 the folder kind, 0x10 the
// preview pane, 0x80 the save choices). In open mode either of these bits, which lie inside the
// folder kind, opens the picture dialog: kinds 2, 4, 5, 6 and 7 all do.
inline constexpr uint32_t kRequestPictureDialogMask = 0x2 | 0x4;

// What a caller asks of one open or save dialog, and what the dialog answers. Fill the inputs,
// run RunOpenFileDialog or RunFileDialog, read the outputs after a true result.
struct FileDialogRequest {
    // In: the window the dialog belongs to; may be null.
    QWidget* owner = nullptr;
    // In: the common-dialog flags (EFileDialogOfnFlags), handed to the dialog as they are.
    uint32_t dialogFlags = 0;
    // In: folder kind (value & 0xF; 0 none) and the EFileDialogFlags bits.
    uint32_t requestFlags = 0;
    // In: the folder to start in; empty takes the folder remembered for the kind.
    QString initialFolder;
    // In: the title; empty keeps the dialog's own.
    QString title;
    // In: "Name|pattern|Name|pattern||": a name and its patterns (separated by ";") per type.
    QString filter;
    // In: the initial file name; out: the chosen path or, for a picture opened as a link, the
    // link. Never longer than bufferLength - 1 characters.
    QString fileBuffer;
    // In: added to a typed name without extension.
    QString defaultExtension;
    // In: caption of the open or save button; empty keeps "&Open" or "&Save".
    QString okCaption;
    // In: the type shown first, counted from 1.
    int filterIndex = 1;
    // In: the room of the file buffer in characters, its terminating zero included.
    int bufferLength = 260;
    // Out: the type in use at the end, counted from 0.
    int chosenFilter = 0;
    // Out: the save choice of a dialog with save choices; in a picture dialog 1 for "Open as
    // Link", 0 for "Open".
    int chosenOption = 0;
    // In: a pane told of every selected file; not owned, may be null.
    IPreview* preview = nullptr;
    // In: the dialog's help id; -1 keeps the dialog's own.
    int helpId = -1;
    // In: for a dialog with save choices, what lists them; not owned, may be null.
    ISaveTypeMgr* saveTypeSource = nullptr;
};

// Runs a save dialog for the request: the dialog with save choices when the request flags ask
// for it, else the plain one. True when the user confirmed; the outputs are then filled and the
// folder of the chosen file is remembered for the request's folder kind.
bool RunFileDialog(FileDialogRequest& request);
// The same in open mode: the picture dialog when the request flags ask for it.
bool RunOpenFileDialog(FileDialogRequest& request);

// The "Apply Design Template" open dialog over the templates folder, with a chart preview. The
// path receives the chosen template, empty on cancel.
bool RunApplyTemplateDialog(QWidget* owner, XChartApp* application, QString& path);

// The Zoom dialog for the view: on OK the chosen zoom (a percentage, or a negative fit code) goes
// to zoom and the answer is true; otherwise zoom is left alone and the answer is false.
bool RunZoomDialog(QWidget* view, IScaleProvider& provider, int& zoom);

// The name filters of the dialog for a filter text in the request's form.
QStringList NameFiltersOfRequestFilter(const QString& filter);
// Whether the dialog can show the initial file name: no control characters, no broken
// surrogates.
bool IsShowableInitialName(const QString& name);

}  // namespace ywx
