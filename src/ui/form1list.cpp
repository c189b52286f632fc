// The main window's result list: what it shows, its checks and tooltips, and a right press on
// a result, which opens the popup, with the pointer watch that closes it.

#include "form1.h"

#include "form2.h"
#include "infobox.h"
#include "module1.h"
#include "platform/windowsystem.h"
#include "resultitems.h"
#include "shell/infotext.h"

#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>

void Form1::showResults(const QStringList& titles) {
    m_fillingList = true;
    m_list1Items->widestRow = widestTitle(titles, m_list1->font());
    // Every match starts checked. An item made whole before it joins the list costs the view
    // one insertion instead of three changes.
    for (const QString& title : titles) {
        auto* item = new QListWidgetItem(title);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        m_list1->addItem(item);
    }
    m_fillingList = false;
}

void Form1::emptyList() {
    m_fillingList = true;
    m_list1->clear();
    m_fillingList = false;
}

void Form1::showStatusLines(const QStringList& lines) {
    emptyList();
    m_fillingList = true;
    // A message, not a result: it has no check box to count.
    for (const QString& line : lines)
        (new QListWidgetItem(line, m_list1))->setFlags(Qt::ItemIsEnabled);
    m_fillingList = false;
}

void Form1::CmdSelect_Click(int n) {
    m_fillingList = true;
    if (n == 1) {
        m_list1->hide();
        for (int k = m_list1->count() - 1; k >= 0; --k) {
            if (m_list1->item(k)->flags() & Qt::ItemIsUserCheckable)
                m_list1->item(k)->setCheckState(Qt::Checked);
        }
        m_list1->show();
    } else {
        for (int k = 0; k < m_list1->count(); ++k) {
            if (m_list1->item(k)->flags() & Qt::ItemIsUserCheckable)
                m_list1->item(k)->setCheckState(Qt::Unchecked);
        }
    }
    m_fillingList = false;
}

int Form1::checkedCount() const {
    int count = 0;
    for (int k = 0; k < m_list1->count(); ++k) {
        if (m_list1->item(k)->checkState() == Qt::Checked)
            ++count;
    }
    return count;
}

void Form1::List1_Click() {
    m_label5->setText(infotext::selectionCountText(checkedCount()));
    const int c = m_list1->currentRow();
    if (c >= 0 && c < m_module.results.resultCount())
        m_text1->setText(
            infotext::informationText(m_module.results.resultRecords[static_cast<size_t>(c)]));
}

bool Form1::List1_ViewportEvent(QEvent* event) {
    // Event filters see the events of a disabled widget too: a disabled list shows no tooltip
    // and takes no press, or it would open a thread that may be gone by now.
    if (!m_list1->isEnabled()) {
        switch (event->type()) {
        case QEvent::ToolTip:
            QToolTip::hideText();
            return true;
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
            return true;
        default:
            return false;
        }
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        List1_MouseMove(static_cast<QMouseEvent*>(event));
        return false;
    case QEvent::MouseButtonPress:
        return List1_MouseDown(static_cast<QMouseEvent*>(event));
    case QEvent::ToolTip: {
        const auto* help = static_cast<QHelpEvent*>(event);
        if (m_list1->toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), m_list1->toolTip(), m_list1->viewport());
        return true;
    }
    default:
        return false;
    }
}

void Form1::List1_MouseMove(const QMouseEvent* event) {
    if (event->buttons() != Qt::NoButton)
        return;
    const int c = winsys::listHitTest(m_list1, event->position().toPoint());
    if (c >= 0)
        m_list1->setToolTip(infotext::resultToolTip(m_module.results.resultPaths.value(c),
                                                    m_list1->item(c)->text()));
    else
        m_list1->setToolTip(QString());
}

bool Form1::List1_MouseDown(const QMouseEvent* event) {
    const int c = winsys::listHitTest(m_list1, event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // The view leaves the current item alone when the press is on a check box; a click
        // anywhere on an item makes it current.
        if (c >= 0 && c != m_list1->currentRow())
            m_list1->setCurrentRow(c);
        return false;
    }
    if (event->button() != Qt::RightButton)
        return false;
    if (c < 0)
        return true;
    m_list1->setCurrentRow(c);
    if (c >= m_module.results.resultCount())
        return true;
    // A match found in the posts opens on the post found, its word ready for F3.
    const size_t k = static_cast<size_t>(c);
    m_form2->openThread(m_module.results.resultRecords[k], k < m_module.resultPosts.size()
                                                               ? m_module.resultPosts[k]
                                                               : search::PostHit{});
    return true;
}

void Form1::Form1_Activate() {
    // The system's choice as the popup opened or its dialog closed, not the user's: it stays.
    if (m_form2->takeActivationBack())
        return;
    m_timer1->stop();
    m_form2->closePopup();
}

void Form1::Timer1_Timer() {
    m_form2->watchPointer();
}
