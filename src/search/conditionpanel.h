#pragma once

#include "fieldchoice.h"

#include <QString>
#include <QStringList>

#include <array>

struct SourcePaths;

enum class Combiner { None, And, Or };

// What the window shows of one condition: its controls' contents and enabled states.
struct ConditionControls {
    QStringList fieldEntries; // Combo1
    int fieldChoice = -1;
    QString valueText; // Combo2
    QStringList valueEntries;
    int valueIndex = -1;
    QStringList compareEntries; // Combo3
    int compareIndex = -1;
    bool negate = false; // Check2
    bool andChecked = false;
    bool orChecked = false;
    QString label10Caption = QStringLiteral("の場合");
    QString valueToolTip;
    ImeMode imeMode = ImeMode::NoControl;

    bool frameEnabled = true;
    bool fieldEnabled = true;
    bool valueEnabled = true;
    bool compareEnabled = true;
    bool negateEnabled = true;
    bool label6Enabled = true;
    bool label7Enabled = true;
    bool label10Enabled = true;
};

// The six search conditions without their widgets. Each method is one behaviour of the
// condition controls; the window calls it and then shows the condition's state again.
class ConditionPanel {
public:
    static constexpr int Count = 6;

    // paths: the source paths whose folder decides whether choosing a field enables the
    // search button; today: the date that the date choices start with.
    explicit ConditionPanel(const SourcePaths* paths = nullptr, QString today = QString(),
                            QStringList servers = serverList());

    // The start-up sequence: fill the selectors, set every condition to its first choice,
    // leave only the first condition enabled, disable the search button.
    void startUp();

    void fillFieldLists();
    void fillServerList(int i);
    void enableCondition(int i, bool on);

    // Field selector changed; the same path whether a user or the code picked it.
    void selectField(int i, int choice);
    // The value text changed (typing, or picking from the value list).
    void setValueText(int i, const QString& text);
    void selectValueEntry(int i, int index);
    void selectCompare(int i, int index);
    void setNegate(int i, bool on);

    // The checked state of the "and" / "or" box changed; an unchanged state does nothing.
    void setAnd(int i, bool checked);
    void setOr(int i, bool checked);
    // A mouse button or key released on the box clears the other one.
    void releasedOnAnd(int i);
    void releasedOnOr(int i);

    bool startEnabled() const { return m_startEnabled; }
    void setStartEnabled(bool on) { m_startEnabled = on; }

    const ConditionControls& condition(int i) const { return m_conditions[idx(i)]; }
    Combiner combiner(int i) const;
    KeyFilter keyFilter(int i) const;
    bool fillingLists() const { return m_fillingLists; }
    const QString& rememberedValue(int i, int choice) const {
        return m_values[idx(i)][idx(choice)];
    }
    int rememberedCompare(int i, int choice) const { return m_compares[idx(i)][idx(choice)]; }
    const QStringList& servers() const { return m_servers; }

private:
    static size_t idx(int i) { return static_cast<size_t>(i); }
    ConditionControls& at(int i) { return m_conditions[idx(i)]; }
    void joinClicked(int i);
    QString defaultValue(int choice) const;

    const SourcePaths* m_paths;
    QString m_today;
    QStringList m_servers;
    std::array<ConditionControls, Count> m_conditions;
    std::array<std::array<QString, FieldChoiceCount>, Count> m_values; // conditionValues
    std::array<std::array<int, FieldChoiceCount>, Count> m_compares{}; // conditionCompares
    bool m_fillingLists = false;
    bool m_startEnabled = false;
};
