#pragma once

namespace ywx {

// The dialog flags of a file dialog request.
enum EFileDialogFlags : int {
    kFolderKindMask = 0x0F,
    kFolderNone = 0,
    kFolderCharts = 1,
    kFolderPictures = 2,
    kFolderDeltaRep = 4,
    kFolderExports = 5,
    kFolderProfileSymbols = 6,
    // The dialog may show the preview pane (an open dialog only).
    kDlgAllowPreview = 0x10,
    // A save dialog with a row of save choices.
    kDlgSaveChoices = 0x80,
};

// View modes of the file list as the settings keep them; the list shows modes other than
// details as a list.
enum EFileViewMode : int {
    kViewLargeIcons = 1,
    kViewSmallIcons = 2,
    kViewList = 3,
    kViewDetails = 4,
    kViewThumbnails = 5,
    kViewTiles = 6,
};

// Ids of the dialogs' controls and commands; a widget's object name is "id" + its id.
enum EFileDialogIds : int {
    kIdOk = 1,
    kIdCancel = 2,
    kIdViewButton = 12243,
    kIdPreviewPlaceholder = 12150,
    kCmdViewList = 12574,
    kCmdViewDetails = 12575,
    kCmdViewPreview = 12577,
    kIdSaveChoiceLabel = 12821,
    kIdSaveChoiceCombo = 12817,
    kIdSaveSettingsButton = 13075,
    kCmdOpenPicture = 12834,
    kCmdOpenPictureAsLink = 12835,
};

// Texts of the file dialogs in the string table.
enum EFileDialogStrings : int {
    kStrOpenCaption = 12047,
    kStrSaveCaption = 12048,
    kStrImageNotFound = 12227,
};

// Help topics of the file dialogs, asked for by the help id that stands for "the file dialog".
inline constexpr int kFileDialogHelpId = 2;
inline constexpr int kOpenDialogHelpTopic = 140;
inline constexpr int kSaveDialogHelpTopic = 179;

// The settings section of the file dialogs and its values.
inline constexpr char kFileDialogSection[] = "FileDialog";
inline constexpr char kPreviewValue[] = "Preview";
inline constexpr char kPicPreviewValue[] = "PicPreview";
inline constexpr char kViewModeValue[] = "ViewMode";

}  // namespace ywx
