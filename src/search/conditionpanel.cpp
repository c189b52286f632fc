/*
 * Keeps the state of the search conditions and remembers, for each condition and field, the value
 * and comparison last set. Choosing a field rebuilds the value and compare lists, then puts the
 * remembered pair back through the same setters that record a user's changes. A flag tells those
 * setters when lists are being filled, so that passing selections are not recorded. The "and" and
 * "or" boxes enable or disable a condition and reload its field.
 */
#include "conditionpanel.h"

#include "dates.h"
#include "logstore/sourcepaths.h"

ConditionPanel::ConditionPanel(const SourcePaths* paths, QString today, QStringList servers)
    : m_paths(paths), m_today(today.isEmpty() ? dates::todayText() : std::move(today)),
      m_servers(std::move(servers)) {}

void ConditionPanel::startUp() {
    fillFieldLists();
    for (int i = 0; i < Count; ++i) {
        // Selecting a field switches the value and compare controls on or off for that field, so
        // disabling has to come second.
        selectField(i, 0);
        enableCondition(i, false);
    }
    enableCondition(0, true);
    selectField(0, at(0).fieldChoice);
    // Comes last because each selectField above may have enabled the search button.
    m_startEnabled = false;
}

QString ConditionPanel::defaultValue(int choice) const {
    switch (choice) {
    case ChoiceServer:
        // An empty server list gives an empty text here.
        return m_servers.value(0);
    case ChoiceLastFetched:
    case ChoiceLastWritten:
        return m_today;
    default:
        return fieldChoice(choice).defaultValue;
    }
}

// Appends to the selectors without clearing them, so a second call would double their entries; it
// also resets the remembered values and comparisons.
void ConditionPanel::fillFieldLists() {
    for (int i = 0; i < Count; ++i) {
        for (int c = 0; c < FieldChoiceCount; ++c) {
            at(i).fieldEntries.append(fieldChoice(c).label);
            m_values[idx(i)][idx(c)] = defaultValue(c);
            m_compares[idx(i)][idx(c)] = fieldChoice(c).defaultCompare;
        }
    }
}

void ConditionPanel::fillServerList(int i) {
    at(i).valueEntries.append(m_servers);
}

void ConditionPanel::enableCondition(int i, bool on) {
    ConditionControls& c = at(i);
    c.frameEnabled = on;
    c.fieldEnabled = on;
    c.valueEnabled = on;
    c.compareEnabled = on;
    c.negateEnabled = on;
    c.label6Enabled = on;
    c.label7Enabled = on;
    c.label10Enabled = on;
}

void ConditionPanel::selectField(int i, int choice) {
    if (choice < 0 || choice >= FieldChoiceCount)
        return;
    ConditionControls& c = at(i);
    c.fieldChoice = choice;
    const FieldChoice& fc = fieldChoice(choice);

    // Until this is cleared, setValueText and selectCompare leave the remembered pair alone;
    // otherwise picking the first server would overwrite the value restored at the end.
    m_fillingLists = true;
    if (m_paths && !m_paths->sourceFolder.isEmpty())
        m_startEnabled = true;

    c.valueText.clear();
    c.valueEntries.clear();
    c.valueIndex = -1;
    c.compareEntries.clear();
    c.compareIndex = -1;
    c.valueEnabled = true;
    c.compareEnabled = true;
    c.label10Caption = QStringLiteral("の場合");

    c.compareEntries = fc.compares;
    c.valueEnabled = fc.valueEnabled;
    c.compareEnabled = fc.compareEnabled;
    if (choice == ChoiceServer) {
        fillServerList(i);
        if (!c.valueEntries.isEmpty())
            selectValueEntry(i, 0);
    } else {
        c.valueEntries = fc.valueEntries;
        if (fc.selectOnFill)
            selectValueEntry(i, static_cast<int>(c.valueEntries.indexOf(*fc.selectOnFill)));
    }
    if (choice == ChoiceFolder)
        setValueText(i, QStringLiteral("kankon"));
    if (fc.toolTip)
        c.valueToolTip = *fc.toolTip;
    if (fc.ime)
        c.imeMode = *fc.ime;
    m_fillingLists = false;

    // The remembered text replaces whatever the filling selected. If it is not among the entries
    // it still shows, with valueIndex at -1.
    setValueText(i, m_values[idx(i)][idx(choice)]);
    selectCompare(i, m_compares[idx(i)][idx(choice)]);
}

void ConditionPanel::setValueText(int i, const QString& text) {
    ConditionControls& c = at(i);
    c.valueText = text;
    c.valueIndex = static_cast<int>(c.valueEntries.indexOf(text));
    if (!m_fillingLists && c.fieldChoice >= 0)
        m_values[idx(i)][idx(c.fieldChoice)] = text;
}

void ConditionPanel::selectValueEntry(int i, int index) {
    ConditionControls& c = at(i);
    if (index < 0 || index >= c.valueEntries.size())
        return;
    setValueText(i, c.valueEntries[index]);
    // setValueText finds the first entry with this text; with entries a, b, a and index 2 it would
    // leave 0, so the picked index is set again.
    c.valueIndex = index;
}

void ConditionPanel::selectCompare(int i, int index) {
    ConditionControls& c = at(i);
    // -1 is let through and means no comparison is selected.
    if (index < -1 || index >= c.compareEntries.size())
        return;
    c.compareIndex = index;
    if (!m_fillingLists && c.fieldChoice >= 0)
        m_compares[idx(i)][idx(c.fieldChoice)] = index;
}

void ConditionPanel::setNegate(int i, bool on) {
    at(i).negate = on;
}

void ConditionPanel::setAnd(int i, bool checked) {
    if (at(i).andChecked == checked)
        return;
    at(i).andChecked = checked;
    joinClicked(i);
}

void ConditionPanel::setOr(int i, bool checked) {
    if (at(i).orChecked == checked)
        return;
    at(i).orChecked = checked;
    joinClicked(i);
}

void ConditionPanel::releasedOnAnd(int i) {
    setOr(i, false);
}

void ConditionPanel::releasedOnOr(int i) {
    setAnd(i, false);
}

void ConditionPanel::joinClicked(int i) {
    if (at(i).andChecked || at(i).orChecked) {
        enableCondition(i, true);
        // enableCondition turned on every control, including those the field keeps disabled;
        // selecting the field again corrects that and brings back its remembered value.
        selectField(i, at(i).fieldChoice);
    } else {
        enableCondition(i, false);
    }
}

Combiner ConditionPanel::combiner(int i) const {
    // Both boxes can be checked until the release clears the other one; "and" wins meanwhile.
    if (condition(i).andChecked)
        return Combiner::And;
    if (condition(i).orChecked)
        return Combiner::Or;
    return Combiner::None;
}

KeyFilter ConditionPanel::keyFilter(int i) const {
    const int choice = condition(i).fieldChoice;
    if (choice < 0 || choice >= FieldChoiceCount)
        return {};
    return fieldChoice(choice).keyFilter;
}
