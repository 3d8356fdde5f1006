#pragma once

#include <QString>

#include "ui/dialogs/CQVDialog.h"

class QCheckBox;
class QLabel;

namespace ywx {

class CProject;

// Finds where the dated backups of a project go: the "Backups" folder of the user's chart
// folder. The project is the caller's and outlives the builder.
class CTCFileNameBuilder {
public:
    explicit CTCFileNameBuilder(CProject* project) : m_project(project) {}
    virtual ~CTCFileNameBuilder() = default;
    CTCFileNameBuilder(const CTCFileNameBuilder&) = delete;
    CTCFileNameBuilder& operator=(const CTCFileNameBuilder&) = delete;

    // The backup folder, made (one level) when missing. False when there is no user chart
    // folder, or when the backup folder cannot be made (folder then names the chart folder).
    virtual bool GetBackupFolder(QString& folder);
    // No name in this base.
    virtual bool BuildBackupPath(QString& /*path*/, int /*unused*/) { return false; }

protected:
    // The user's chart folder, made when missing; false when there is none.
    virtual bool GetUserChartFolder(QString& folder);
    CProject* Project() const { return m_project; }

private:
    CProject* m_project;
};

// Writes a copy of the project in the current project format into the backup folder, named
// after the project and the date, with a running number when that name is taken already.
class CTrackChangesBackuper : public CTCFileNameBuilder {
public:
    explicit CTrackChangesBackuper(CProject* project) : CTCFileNameBuilder(project) {}

    // Folder/Title_yyyyMMdd.qvx, or Folder/Title_yyyyMMdd_N.qvx with N one above the highest
    // number already used; asks the user for the path when there is no backup folder.
    bool BuildBackupPath(QString& path, int unused) override;
    // True when the backup file was written.
    bool Backup();
    // The file name of the project's path without extension, else the project's name text.
    bool GetProjectTitle(QString& title) const;
    // Today as yyyyMMdd.
    virtual QString GetDateText() const;

protected:
    // The save dialog for a backup that has no folder; false on Cancel.
    virtual bool AskBackupPath(QString& path);
};

// What the track-changes warning shows.
struct STrackChangesWarningParams {
    QString text;
    bool showBackupBox = true;
    bool backupTicked = false;
    QWidget* owner = nullptr;
};

// "Warning": the change list is about to be cleared; offers a backup first.
class CTrackChangesWarningDlg : public CQVDialog {
public:
    enum : int {
        kDialogId = 13249,
        kIdText = 13250,
        kIdBackup = 13251,
        kIdIcon = 13252,
    };

    explicit CTrackChangesWarningDlg(const STrackChangesWarningParams& params);

    // Whether "Create backup" was ticked; the starting value when the box is not shown.
    bool IsBackupChosen() const { return m_backupChosen; }
    QCheckBox* BackupBox() const { return m_backupBox; }
    QLabel* TextLabel() const { return m_text; }

protected:
    void OnInitControls() override;

private:
    QString m_message;
    bool m_showBackupBox;
    bool m_backupChosen;
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
    QCheckBox* m_backupBox = nullptr;
};

}  // namespace ywx
