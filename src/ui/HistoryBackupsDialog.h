#pragma once
// "&H.历史备份...": the dated backups, newest first, with the date and time each was made and the nodes it holds.
// The user picks one and restores it; the question and the messages come from the headless DatedBackups.
// Counting a backup's nodes opens and checks it (a tenth of a second for a big library), so the counts are filled
// in one row at a time after the dialog shows.
#include <QDialog>
#include <QTimer>
#include <vector>

#include "app/DatedBackups.h"

class QPushButton;
class QTreeWidget;

namespace quelmora {

class HistoryBackupsDialog : public QDialog {
    Q_OBJECT
public:
    HistoryBackupsDialog(DatedBackups& backups, QWidget* parent);

    // Opens the dialog over parent (window-modal, without waiting) and deletes it when it closes.
    static HistoryBackupsDialog* Open(DatedBackups& backups, QWidget* parent);

    QTreeWidget* List() const { return list_; }
    QPushButton* RestoreButton() const { return restore_; }
    const std::vector<DatedBackup>& Backups() const { return shown_; }

    // Reads the backup folder again.
    void Refill();
    // True once every row shows its node count.
    bool AllCounted() const { return counted_ >= static_cast<int>(shown_.size()); }
    // Restores the selected backup; the dialog closes once the library is the restored one.
    void RestoreSelected();

private:
    void CountNextRow();

    DatedBackups& backups_;
    QTimer countTimer_;
    int counted_ = 0;
    std::vector<DatedBackup> shown_;
    QTreeWidget* list_ = nullptr;
    QPushButton* restore_ = nullptr;
};

}  // namespace quelmora
