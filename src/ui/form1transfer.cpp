// The main window's destination button and its two transfer buttons: the window hands the
// transfer core what it needs, lets it run on a thread of its own once its questions are
// answered, and shows what the core returns.

#include "form1.h"

#include "infobox.h"
#include "module1.h"
#include "prompts/prompts.h"
#include "transfer/destination.h"
#include "transfer/fileoperations.h"
#include "transfer/transferrun.h"
#include "transfer/transfertexts.h"
#include "workerthread.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
#include <memory>
#include <vector>

void Form1::Cmd2_Click() {
    const transfer::DestinationChoice choice = transfer::chooseDestination(
        m_module.destination, m_module.fileDialog, m_module.sourcePaths.sourceFolder, m_prompts);
    if (choice == transfer::DestinationChoice::Chosen) {
        m_moveStart[0]->setEnabled(true);
        m_moveStart[1]->setEnabled(true);
    }
}

void Form1::MoveStart_Click(int n) {
    // While a run goes on its button reads 中止.
    if (m_transferWork->isRunning()) {
        m_transferWork->stop();
        return;
    }
    // Line k of the result list shows result k.
    const ResultTable& results = m_module.results;
    const int count = std::min(results.resultCount(), m_list1->count());
    std::vector<ThreadRecord> checked;
    for (int k = 0; k < count; ++k) {
        if (m_list1->item(k)->checkState() == Qt::Checked)
            checked.push_back(results.resultRecords[static_cast<size_t>(k)]);
    }
    // The run and its file services live until its thread is done.
    std::shared_ptr<transfer::FileOperations> local;
    if (!m_transferFiles)
        local = std::make_shared<transfer::FileOperations>();
    transfer::FileOperations& files = m_transferFiles ? *m_transferFiles : *local;
    auto run = std::make_shared<transfer::TransferRun>(m_prompts, files);
    const transfer::TransferMode mode =
        n == 1 ? transfer::TransferMode::Move : transfer::TransferMode::Copy;
    if (const std::optional<transfer::RunOutcome> early =
            run->begin(mode, checked, m_module.sourcePaths.logRoot, m_module.destination)) {
        showTransferOutcome(*early);
        return;
    }
    showTransferRunning(true, n);
    const bool move = mode == transfer::TransferMode::Move;
    m_label3->setText(transfer::text::progress(move, 0, run->threadCount()));
    disconnect(m_transferWork, &WorkerThread::progress, this, nullptr);
    connect(m_transferWork, &WorkerThread::progress, this, [this, move](int done, int total) {
        m_label3->setText(transfer::text::progress(move, done, total));
    });
    m_transferWork->start([this, run, local, n](const WorkerThread::Progress& progress,
                                                const std::atomic<bool>& stop) {
        const auto outcome =
            std::make_shared<transfer::RunOutcome>(run->transfer({progress, &stop}));
        return [this, outcome, n] {
            showTransferRunning(false, n);
            showTransferOutcome(*outcome);
        };
    });
}

void Form1::showTransferRunning(bool running, int pressed) {
    const std::array<QWidget*, 3> conflicting{m_cmd1, m_cmdStart, m_cmd2};
    for (size_t k = 0; k < conflicting.size(); ++k) {
        if (running)
            m_enabledBeforeTransfer[k] = conflicting[k]->isEnabled();
        conflicting[k]->setEnabled(!running && m_enabledBeforeTransfer[k]);
    }
    QPushButton* button = m_moveStart[static_cast<size_t>(pressed)];
    button->setText(running        ? QStringLiteral("中止")
                    : pressed == 1 ? QStringLiteral("移動スタート")
                                   : QStringLiteral("コピースタート"));
    // The button that stops the run stays; the other waits, and both stay off after the run.
    button->setEnabled(running);
    m_moveStart[static_cast<size_t>(1 - pressed)]->setEnabled(false);
    showLabel3Running(running);
    if (running) {
        m_label3BeforeTransfer = m_label3->text();
        // What the run goes through is no longer a search's result.
        emptyList();
    } else {
        m_label3->setText(m_label3BeforeTransfer);
    }
}

void Form1::showTransferOutcome(const transfer::RunOutcome& outcome) {
    if (outcome.transferButtonsEnabled) {
        m_moveStart[0]->setEnabled(*outcome.transferButtonsEnabled);
        m_moveStart[1]->setEnabled(*outcome.transferButtonsEnabled);
    }
    if (outcome.listLines)
        showStatusLines(*outcome.listLines);
    if (outcome.listEnabled)
        m_list1->setEnabled(*outcome.listEnabled);
    if (outcome.infoText)
        m_text1->setText(*outcome.infoText);
    if (outcome.countsEmptied) {
        m_label3->clear();
        m_label5->clear();
    }
    if (outcome.message)
        m_prompts.message(*outcome.message);
}
