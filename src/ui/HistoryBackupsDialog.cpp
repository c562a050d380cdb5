/*
 * Lists the backups that DatedBackups returns, one row per backup showing its label, and fills in
 * each row's node count afterwards, one row per tick of a zero-interval timer. Refill reloads the
 * list and restarts counting from the first row. CountNextRow writes the count into row counted_
 * and stops the timer once every row is counted. RestoreSelected passes the chosen backup to
 * DatedBackups, then closes the dialog, keeps it open or refills it, depending on the outcome.
 */
#include "ui/HistoryBackupsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/AppTexts.h"
#include "ui/QtText.h"

namespace quelmora {

HistoryBackupsDialog::HistoryBackupsDialog(DatedBackups& backups, QWidget* parent)
    : QDialog(parent), backups_(backups) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setWindowTitle(UiText(texts::HistoryDialogTitle));
    // A parent that stays on top would otherwise cover this dialog, so the dialog takes the same
    // hint.
    if (parent != nullptr && parent->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        setWindowFlag(Qt::WindowStaysOnTopHint, true);

    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHeaderLabels({UiText(texts::HistoryTimeColumn), UiText(texts::HistoryNodesColumn)});
    // The time column takes the spare width, and the count column stays as wide as its text, which
    // is "…" until that row is counted.
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto* buttons = new QDialogButtonBox(this);
    restore_ = buttons->addButton(UiText(texts::HistoryRestoreButton), QDialogButtonBox::AcceptRole);
    QPushButton* close = buttons->addButton(UiText(texts::HistoryCloseButton), QDialogButtonBox::RejectRole);
    // The restore asks its own question; Enter in the list must not run it unasked, nor close the dialog.
    restore_->setAutoDefault(false);
    close->setAutoDefault(false);
    connect(restore_, &QPushButton::clicked, this, &HistoryBackupsDialog::RestoreSelected);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { RestoreSelected(); });
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { restore_->setEnabled(!list_->selectedItems().isEmpty()); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(420, 360);
    // With an interval of 0 the timer fires each time the event loop is idle, so one backup is
    // opened per pass and the dialog keeps handling input between counts.
    countTimer_.setInterval(0);
    connect(&countTimer_, &QTimer::timeout, this, &HistoryBackupsDialog::CountNextRow);
    Refill();
}

void HistoryBackupsDialog::CountNextRow() {
    // This is true at once after a refill that found no backups, so the timer stops without
    // touching any row.
    if (AllCounted()) {
        countTimer_.stop();
        return;
    }
    const int nodes = NodeCountOf(shown_[static_cast<std::size_t>(counted_)]);
    // A negative count marks a backup that could not be read. Row counted_ matches
    // shown_[counted_] because the note row exists only when shown_ is empty.
    list_->topLevelItem(counted_)->setText(1, nodes < 0 ? UiText(texts::HistoryUnreadable) : QString::number(nodes));
    ++counted_;
}

HistoryBackupsDialog* HistoryBackupsDialog::Open(DatedBackups& backups, QWidget* parent) {
    auto* dialog = new HistoryBackupsDialog(backups, parent);
    // The dialog deletes itself on close, so the returned pointer is valid only while it is open.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

void HistoryBackupsDialog::Refill() {
    // shown_ is replaced before the rows are rebuilt, so row i of the list always stands for
    // shown_[i].
    shown_ = backups_.List();
    list_->clear();
    for (const DatedBackup& backup : shown_) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, QString::fromStdString(backup.Label()));
        row->setText(1, UiText("…"));
        row->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Counting restarts from the top because every rebuilt row shows "…" again.
    counted_ = 0;
    countTimer_.start();
    if (shown_.empty()) {
        auto* row = new QTreeWidgetItem(list_);
        row->setText(0, UiText(texts::HistoryEmptyNote));
        // With no flags, the note row can be neither selected nor enabled, so restore stays
        // disabled.
        row->setFlags(Qt::NoItemFlags);
        row->setFirstColumnSpanned(true);
    } else {
        // In single-selection mode, making the newest backup current also selects it, which
        // enables restore below.
        list_->setCurrentItem(list_->topLevelItem(0));
    }
    restore_->setEnabled(!list_->selectedItems().isEmpty());
}

void HistoryBackupsDialog::RestoreSelected() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    // The row is checked against shown_ as well as the selection, so the note row (row 0 when the
    // list is empty) and a current but unselected row are both ignored.
    if (row < 0 || row >= static_cast<int>(shown_.size()) || list_->selectedItems().isEmpty()) return;
    // The backup is copied, so it stays valid even if shown_ is replaced while the restore runs.
    const DatedBackup chosen = shown_[static_cast<std::size_t>(row)];
    switch (backups_.RestoreDatedBackup(chosen)) {
        case RestoreOutcome::Restored:
        // Both outcomes close the dialog, while Cancelled leaves it open with the same row
        // selected.
        case RestoreOutcome::OpenFailed:
            accept();
            return;
        case RestoreOutcome::Cancelled:
            return;
        case RestoreOutcome::Failed:
            Refill();  // the current library may have become a backup before the copy failed
            return;
    }
}

}  // namespace quelmora
