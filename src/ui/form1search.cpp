// The main window's search: the favorite list picked with Cmd1, and a press of CmdStart that
// runs the search, on the window's thread or, when it reads the posts, beside it.

#include "form1.h"

#include "infobox.h"
#include "module1.h"
#include "prompts/prompts.h"
#include "search/searchrun.h"
#include "shell/favoritepick.h"
#include "shell/form1design.h"
#include "workerthread.h"

#include <QCoreApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <memory>

void Form1::Cmd1_Click() {
    for (;;) {
        FileDialogRequest request;
        request.title = favoritepick::dialogTitle;
        request.filter = favoritepick::dialogFilter;
        request.pathMustExist = true;
        request.fileName = m_module.fileDialog.fileName;
        const std::optional<QString> chosen = m_prompts.openFile(request);
        if (!chosen)
            return;
        m_module.fileDialog.fileName = *chosen;
        const FavoritePick pick = applyFavoritePick(m_module.sourcePaths, *chosen);
        if (pick == FavoritePick::Missing)
            return;
        if (pick == FavoritePick::AskName &&
            m_prompts.message(favoritepick::nameQuestion, MessageButtons::YesNo,
                              favoritepick::nameQuestionTitle) == MessageAnswer::No)
            continue;
        break;
    }
    if (m_module.conditions.condition(0).fieldChoice >= 0) {
        m_module.conditions.setStartEnabled(true);
        showStartButton();
    }
}

void Form1::CmdStart_Click() {
    // While the posts are searched the button stops the search.
    if (m_searchWork->isRunning()) {
        m_searchWork->stop();
        return;
    }
    // The run yields once; a second start arriving then must not begin a run inside it.
    if (m_searching)
        return;
    m_searching = true;
    search::Start start = search::begin(m_module.conditions, m_module.sourcePaths.favoritePath);
    if (!start.message.isEmpty()) {
        m_searching = false;
        m_prompts.message(start.message, MessageButtons::Ok);
        return;
    }
    prepareWindowForRun();
    const QString logRoot = m_module.sourcePaths.logRoot;
    if (!start.readsLogs) {
        const search::Outcome outcome = search::finish(start, logRoot);
        m_searching = false;
        showOutcome(outcome);
        return;
    }
    // The logs are read beside the window, which shows how far the search is.
    showPostSearchRunning(true);
    m_label3->setText(search::progressText(0, static_cast<int>(start.favoriteLines.size())));
    m_searchWork->start([this, start = std::move(start), logRoot, read = m_postReader](
                            const WorkerThread::Progress& progress, const std::atomic<bool>& stop) {
        search::LogOptions options;
        options.progress = progress;
        options.cancel = &stop;
        options.read = read;
        auto outcome = std::make_shared<search::Outcome>(search::finish(start, logRoot, options));
        return [this, outcome] { postSearchFinished(*outcome); };
    });
}

void Form1::prepareWindowForRun() {
    m_picture1->setEnabled(false);
    m_list1->setEnabled(true);
    emptyList();
    m_text1->setText(QString());
    m_label3->clear();
    m_label5->clear();
    QCoreApplication::processEvents();
}

void Form1::showPostSearchRunning(bool running) {
    const std::array<QWidget*, 4> conflicting{m_cmd1, m_cmd2, m_moveStart[0], m_moveStart[1]};
    for (size_t k = 0; k < conflicting.size(); ++k) {
        if (running)
            m_enabledBeforeRun[k] = conflicting[k]->isEnabled();
        conflicting[k]->setEnabled(!running && m_enabledBeforeRun[k]);
    }
    m_cmdStart->setText(running ? QStringLiteral("中止") : QStringLiteral("検索スタート"));
    showLabel3Running(running);
}

void Form1::postSearchFinished(const search::Outcome& outcome) {
    showPostSearchRunning(false);
    m_searching = false;
    showOutcome(outcome);
    if (outcome.cancelled)
        m_text1->setText(outcome.infoText);
}

void Form1::showOutcome(const search::Outcome& outcome) {
    m_module.results = outcome.table;
    m_module.resultPosts = outcome.postHits;
    if (outcome.listEnabled) {
        showResults(outcome.listItems);
    } else {
        m_list1->setEnabled(false);
        showStatusLines(outcome.listItems);
        m_text1->setText(outcome.infoText);
    }
    // A note on threads that could not be tested goes beside the matches too.
    if (outcome.listEnabled && !outcome.infoText.isEmpty())
        m_text1->setText(outcome.infoText);
    if (m_cmd2->isEnabled()) {
        m_moveStart[0]->setEnabled(true);
        m_moveStart[1]->setEnabled(true);
    }
    m_label3->setText(outcome.entryText);
    m_cmd2->setEnabled(true);
    m_picture1->setEnabled(true);
}
