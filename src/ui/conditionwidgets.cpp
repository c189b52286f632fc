/*
 * Builds, lays out and fills the controls of one search condition. create() makes them hidden at
 * their design positions, place() moves them to a computed layout and makes them visible, and
 * show() copies a ConditionControls state into them. Most of the controls live inside frame3,
 * while checkAnd and checkOr are children of frame2 beside it, which affects their stacking and
 * enabling. place() and show() work on what create() returned, so create() comes first.
 */
#include "conditionwidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleFactory>

namespace conditionwidgets {
namespace {

// Gives a control array's element its object name: u"Combo1" with 2 becomes "Combo1(2)".
QString indexed(const char16_t* name, int i) {
    return QString::fromUtf16(name) + u'(' + QString::number(i) + u')';
}

// The explicit hide() keeps the widget hidden even when its parent is shown, until place() shows
// it.
template <typename W> W* make(QWidget* parent, const char16_t* name, int i, const twips::Rect& r) {
    auto* w = new W(parent);
    w->setObjectName(indexed(name, i));
    w->setGeometry(twips::toPixels(r));
    w->hide();
    return w;
}

class CheckBoxStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_CheckBoxLabelSpacing)
            return 3;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Refills only when the entries differ, because clear() also drops the selection and an editable
// box's text. After a refill the current index is no longer the caller's, so callers set it
// afterwards.
void setItems(QComboBox* box, const QStringList& items) {
    QStringList current;
    for (int k = 0; k < box->count(); ++k)
        current.append(box->itemText(k));
    if (current == items)
        return;
    box->clear();
    box->addItems(items);
}

} // namespace

// QProxyStyle takes ownership of its base, so it gets a newly created style instead of the
// application's own object. QWidget::setStyle() takes no ownership, so owner must outlive the
// checkboxes using the result.
QStyle* makeCheckBoxStyle(QObject* owner) {
    // A style of the application's kind; the proxy owns it.
    auto* style = new CheckBoxStyle(QStyleFactory::create(QApplication::style()->name()));
    style->setParent(owner);
    return style;
}

ConditionWidgets create(int i, QWidget* frame2, const panellayout::Design& d,
                        QStyle* checkBoxStyle) {
    ConditionWidgets w;
    w.frame3 = make<QGroupBox>(frame2, u"Frame3", i, d.frame3);
    QWidget* const framesParent = w.frame3;
    w.combo1 = make<QComboBox>(framesParent, u"Combo1", i, d.combo1);
    w.combo2 = make<QComboBox>(framesParent, u"Combo2", i, d.combo2);
    // setEditable() comes first, as it creates the line edit and the default completer removed
    // below. NoInsert keeps typed text out of the entries, which setItems() compares with the
    // wanted list.
    w.combo2->setEditable(true);
    w.combo2->setInsertPolicy(QComboBox::NoInsert);
    w.combo2->setCompleter(nullptr);
    w.combo3 = make<QComboBox>(framesParent, u"Combo3", i, d.combo3);
    w.label6 = make<QLabel>(framesParent, u"Label6", i, d.label6);
    w.label6->setText(QStringLiteral("～が:"));
    w.label7 = make<QLabel>(framesParent, u"Label7", i, d.label7);
    w.label7->setText(QStringLiteral("～を:"));
    w.label10 = make<QLabel>(framesParent, u"Label10", i, d.label10);
    w.label10->setText(QStringLiteral("の場合"));
    w.label10->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    w.checkAnd = make<QCheckBox>(frame2, u"CheckAnd", i, d.checkAnd);
    w.checkAnd->setText(QStringLiteral("and"));
    w.checkAnd->setToolTip(QStringLiteral("ここをチェックするとAnd検索できます。"));
    w.checkOr = make<QCheckBox>(frame2, u"CheckOr", i, d.checkOr);
    w.checkOr->setText(QStringLiteral("or"));
    w.checkOr->setToolTip(QStringLiteral("ここをチェックするとOr検索できます。"));
    // They sit on the frame's top edge, over its line, and show what is behind them: so the
    // window has always looked.
    w.check2 = make<QCheckBox>(framesParent, u"Check2", i, d.check2);
    w.check2->setText(QStringLiteral("not"));
    w.check2->setToolTip(QStringLiteral("「含む→含まない」のように全く反対の意味になります。"));
    for (QCheckBox* box : {w.checkAnd, w.checkOr, w.check2})
        box->setStyle(checkBoxStyle);
    return w;
}

// i counts from 0 and the title from 1, so i = 0 reads 第1条件.
void place(ConditionWidgets& w, int i, const panellayout::Condition& c, QWidget* frame2) {
    w.frame3->setTitle(QStringLiteral("第") + QString::number(i + 1) + QStringLiteral("条件"));
    w.frame3->setGeometry(twips::toPixels(c.frame3));
    const std::pair<QWidget*, const twips::Rect*> inFrame[] = {
        {w.combo1, &c.combo1}, {w.combo2, &c.combo2}, {w.combo3, &c.combo3},
        {w.label6, &c.label6}, {w.label7, &c.label7}, {w.label10, &c.label10},
        {w.check2, &c.check2},
    };
    for (const auto& [widget, rect] : inFrame) {
        // setParent() hides a widget, so it is called only on a real change of parent, and the
        // loop at the end shows everything again.
        if (widget->parentWidget() != w.frame3)
            widget->setParent(w.frame3);
        widget->setGeometry(twips::toPixels(*rect));
    }
    for (const auto& [widget, rect] :
         {std::pair<QWidget*, const twips::Rect*>{w.checkAnd, &c.checkAnd},
          std::pair<QWidget*, const twips::Rect*>{w.checkOr, &c.checkOr}}) {
        if (widget->parentWidget() != frame2)
            widget->setParent(frame2);
        widget->setGeometry(twips::toPixels(*rect));
        // These two are siblings of frame3, so they must be raised to stay above it where they
        // overlap.
        widget->raise();
    }
    for (QWidget* widget : {static_cast<QWidget*>(w.frame3), static_cast<QWidget*>(w.combo1),
                            static_cast<QWidget*>(w.combo2), static_cast<QWidget*>(w.combo3),
                            static_cast<QWidget*>(w.label6), static_cast<QWidget*>(w.label7),
                            static_cast<QWidget*>(w.label10), static_cast<QWidget*>(w.checkAnd),
                            static_cast<QWidget*>(w.checkOr), static_cast<QWidget*>(w.check2)})
        widget->show();
}

// NoControl returns early and leaves whatever an earlier mode set. Disable switches the input
// method off with no hints; Off keeps it on with ImhPreferLatin.
void applyImeMode(QComboBox* box, ImeMode mode) {
    if (mode == ImeMode::NoControl)
        return;
    const bool enabled = mode != ImeMode::Disable;
    // Off leaves the input method available but asks for plain Latin input first.
    const Qt::InputMethodHints hints =
        mode == ImeMode::Off ? Qt::ImhPreferLatin : Qt::InputMethodHints(Qt::ImhNone);
    box->setAttribute(Qt::WA_InputMethodEnabled, enabled);
    box->setInputMethodHints(hints);
    // An editable box has an inner line edit with its own attribute and hints, so both widgets are
    // set alike.
    if (QLineEdit* edit = box->lineEdit()) {
        edit->setAttribute(Qt::WA_InputMethodEnabled, enabled);
        edit->setInputMethodHints(hints);
    }
}

void show(ConditionWidgets& w, const ConditionControls& c) {
    // The blockers last until the function returns, so handlers connected to these controls don't
    // take the updates below for user input.
    const QSignalBlocker b1(w.combo1), b2(w.combo2), b3(w.combo3), b4(w.check2), b5(w.checkAnd),
        b6(w.checkOr);
    // A disabled frame3 disables its children whatever their own flags say; checkAnd and checkOr
    // are outside it and unaffected.
    w.frame3->setEnabled(c.frameEnabled);

    setItems(w.combo1, c.fieldEntries);
    w.combo1->setCurrentIndex(c.fieldChoice);
    w.combo1->setEnabled(c.fieldEnabled);

    setItems(w.combo2, c.valueEntries);
    // The index goes before the text, because setCurrentIndex() overwrites the edit text: with
    // valueIndex -1 it empties the box, and setEditText() then puts valueText in. When both
    // already match, nothing is touched, so the cursor stays where the user is typing.
    if (w.combo2->currentIndex() != c.valueIndex)
        w.combo2->setCurrentIndex(c.valueIndex);
    if (w.combo2->currentText() != c.valueText) {
        w.combo2->setEditText(c.valueText);
        w.combo2->lineEdit()->setCursorPosition(0); // show the text from its start
    }
    w.combo2->setToolTip(c.valueToolTip);
    applyImeMode(w.combo2, c.imeMode);
    w.combo2->setEnabled(c.valueEnabled);

    setItems(w.combo3, c.compareEntries);
    w.combo3->setCurrentIndex(c.compareIndex);
    w.combo3->setEnabled(c.compareEnabled);

    w.check2->setChecked(c.negate);
    w.check2->setEnabled(c.negateEnabled);
    w.label6->setEnabled(c.label6Enabled);
    w.label7->setEnabled(c.label7Enabled);
    w.label10->setText(c.label10Caption);
    w.label10->setEnabled(c.label10Enabled);
    w.checkAnd->setChecked(c.andChecked);
    w.checkOr->setChecked(c.orChecked);
}

} // namespace conditionwidgets
