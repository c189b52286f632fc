// The main window's destination button and its two transfer buttons: the window hands the
// transfer core what it needs and shows what the core returns.

#include "form1.h"

#include "infobox.h"
#include "module1.h"
#include "prompts/prompts.h"
#include "transfer/destination.h"
#include "transfer/localfileoperations.h"
#include "transfer/transferrun.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>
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
    // Line k of the result list shows result k.
    const ResultTable& results = m_module.results;
    const int count = std::min(results.resultCount(), m_list1->count());
    std::vector<ThreadRecord> checked;
    for (int k = 0; k < count; ++k) {
        if (m_list1->item(k)->checkState() == Qt::Checked)
            checked.push_back(results.resultRecords[static_cast<size_t>(k)]);
    }
    transfer::LocalFileOperations local;
    transfer::FileOperations& files = m_transferFiles ? *m_transferFiles : local;
    const transfer::TransferMode mode =
        n == 1 ? transfer::TransferMode::Move : transfer::TransferMode::Copy;
    showTransferOutcome(
        transfer::TransferRun(m_prompts, files)
            .run(mode, checked, m_module.sourcePaths.logRoot, m_module.destination));
}

void Form1::showTransferOutcome(const transfer::RunOutcome& outcome) {
    if (outcome.transferButtonsEnabled) {
        m_moveStart[0]->setEnabled(*outcome.transferButtonsEnabled);
        m_moveStart[1]->setEnabled(*outcome.transferButtonsEnabled);
    }
    if (outcome.listLines) {
        m_list1->clear();
        // Status lines, not results: they have no check box.
        for (const QString& line : *outcome.listLines)
            (new QListWidgetItem(line, m_list1))->setFlags(Qt::ItemIsEnabled);
    }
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
