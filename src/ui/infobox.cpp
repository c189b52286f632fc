/*
 * Shows text without a frame, in the surrounding button colour, and keeps the string as set apart
 * from the displayed copy.
 */
#include "infobox.h"

#include "uifont.h"

InfoBox::InfoBox(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    // A long memo may not fit; then a scroll bar lets it be read.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette p = palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    setPalette(p);
    setFont(uifont::infoBoxFont());
}

void InfoBox::keepScrollBarAbove(int pixels) {
    auto* spacer = new QWidget(this);
    spacer->setFixedHeight(pixels);
    addScrollBarWidget(spacer, Qt::AlignBottom);
}

void InfoBox::setText(const QString& text) {
    m_text = text;
    QString shown = text;
    // CR LF pairs go first; replacing lone CRs first would turn one line break into two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    setPlainText(shown);
}
