/*
 * Holds the fixed table that says, for each thing a search condition can test, which comparisons
 * it offers, which boxes are enabled, and what value, tooltip, input mode and key filter they
 * start with. The table is built on the first lookup and handed out by reference from then on, as
 * is the list of server names. Rows are found by position alone, so their order has to follow
 * FieldChoiceId. The comparison lists are shared between rows, and their positions count too:
 * defaultCompare and the two pattern constants are indices into them.
 */
#include "fieldchoice.h"

#include <array>

namespace {

// The default of 1 in the rows using this list is と同じ, the middle entry.
QStringList numberCompares() {
    return {QStringLiteral("以上"), QStringLiteral("と同じ"), QStringLiteral("以下")};
}
// The pattern comes last, so that every other entry keeps its index and remembered value.
const QString patternCompare = QStringLiteral("正規表現に一致");
// The indices run from 0 to 4, and TextComparePattern is the 4. An entry added or removed here
// moves the pattern, so the constant has to change with it.
QStringList textCompares() {
    return {QStringLiteral("と一致"), QStringLiteral("を含む"), QStringLiteral("と一致(大小区別)"),
            QStringLiteral("を含む(大小区別)"), patternCompare};
}
// The post text is only searched for the value, folded or exact, or for a pattern.
QStringList postCompares() {
    // The pattern is entry 2 here but 4 in textCompares, so an index means nothing without its
    // field. を含む is 0 here and 1 there, which is why the post text row defaults to 0 while the
    // title and memo rows default to 1.
    return {QStringLiteral("を含む"), QStringLiteral("を含む(大小区別)"), patternCompare};
}
QStringList dateCompares() {
    return {QStringLiteral("以後"), QStringLiteral("と同じ"), QStringLiteral("以前")};
}
// One empty entry rather than an empty list, so that the defaultCompare of 0 in these rows still
// names an entry. Each row that uses it also has compareEnabled false.
QStringList noCompare() {
    return {QString()};
}

// Stands as the default value of the two rows whose value box is disabled, so it is a notice to
// the user and not something to compare with.
const QString notNeeded = QStringLiteral("入力する必要はありません");
// A date typed this way, such as 2024/01/05, has ten characters, which agrees with the limit of 10
// in both date rows.
const QString dateTip = QStringLiteral(
    "(*ﾟーﾟ) 日付を年/月/日のように入力します。一桁の月も01のように入力してください");

// Each row is filled by position, in the order of FieldChoice's members. Empty braces leave the
// tooltip or input mode unset and the key filter inactive. A surplus row does not compile, but a
// missing one does: the rows after the gap move up and a blank one is left at the end.
std::array<FieldChoice, FieldChoiceCount> makeTable() {
    return {{
        {QStringLiteral("倉庫行き"), noCompare(), false, false, notNeeded, 0, {}, {}, {}, {}, {}},
        {QStringLiteral("NOが"),
         numberCompares(),
         true,
         true,
         QStringLiteral("1"),
         1,
         {},
         {},
         QStringLiteral("(*ﾟーﾟ) NOを入力します。"),
         ImeMode::Disable,
         {true, 4, false}},
        {QStringLiteral("レス数が"),
         numberCompares(),
         true,
         true,
         QStringLiteral("1001"),
         1,
         {},
         {},
         QStringLiteral("(*ﾟーﾟ) レス数を入力します。"),
         ImeMode::Disable,
         {true, 6, false}},
        {QStringLiteral("タイトルが"),
         textCompares(),
         true,
         true,
         QStringLiteral("タイトルを入力してください"),
         1,
         {},
         {},
         {},
         ImeMode::Hiragana,
         {}},
        {QStringLiteral("メモ欄が"),
         textCompares(),
         true,
         true,
         QStringLiteral("メモを入力してください"),
         1,
         {},
         {},
         {},
         ImeMode::Hiragana,
         {}},
        {QStringLiteral("板名が"),
         noCompare(),
         true,
         false,
         QStringLiteral("板名を入力してください"),
         0,
         {},
         {},
         {},
         ImeMode::Hiragana,
         {}},
        {QStringLiteral("サーバーが"),
         noCompare(),
         true,
         false,
         QString(),
         0,
         {},
         {},
         {},
         ImeMode::Off,
         {}},
        {QStringLiteral("フォルダが"),
         noCompare(),
         true,
         false,
         QStringLiteral("kankon"),
         0,
         {},
         {},
         {},
         ImeMode::Off,
         {}},
        {QStringLiteral("重要度が"),
         numberCompares(),
         true,
         true,
         QStringLiteral("0"),
         1,
         {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("0"),
          QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3")},
         QStringLiteral("0"),
         QStringLiteral("(*ﾟーﾟ) 重要度を入力します。-3～3の間で、0が標準です。"),
         ImeMode::Disable,
         {true, 2, true}},
        {QStringLiteral("最終取得日が"),
         dateCompares(),
         true,
         true,
         QString(),
         1,
         {},
         {},
         dateTip,
         ImeMode::Disable,
         {true, 10, false}},
        {QStringLiteral("最終書込日が"),
         dateCompares(),
         true,
         true,
         QString(),
         1,
         {},
         {},
         dateTip,
         ImeMode::Disable,
         {true, 10, false}},
        {QStringLiteral("全て"), noCompare(), false, false, notNeeded, 0, {}, {}, {}, {}, {}},
        {QStringLiteral("本文"),
         postCompares(),
         true,
         true,
         QStringLiteral("本文を入力してください"),
         0,
         {},
         {},
         {},
         ImeMode::Hiragana,
         {}},
    }};
}

} // namespace

// The index is not checked here: choice must lie between 0 and FieldChoiceCount - 1, that is 0 to
// 12. The reference stays good until the program exits.
const FieldChoice& fieldChoice(int choice) {
    static const std::array<FieldChoice, FieldChoiceCount> table = makeTable();
    return table[static_cast<size_t>(choice)];
}

const QStringList& serverList() {
    // Host names of the board service's servers; the first is the default of the server choice.
    static const QStringList servers = {
        QStringLiteral("anago.bbs.example.jp"),  QStringLiteral("awabi.bbs.example.jp"),
        QStringLiteral("ebi.bbs.example.jp"),    QStringLiteral("hanabi.bbs.example.jp"),
        QStringLiteral("hato.bbs.example.jp"),   QStringLiteral("hayabusa.bbs.example.jp"),
        QStringLiteral("ikura.bbs.example.jp"),  QStringLiteral("kamome.bbs.example.jp"),
        QStringLiteral("kanae.bbs.example.jp"),  QStringLiteral("kohada.bbs.example.jp"),
        QStringLiteral("maguro.bbs.example.jp"), QStringLiteral("mamono.bbs.example.jp"),
        QStringLiteral("medaka.bbs.example.jp"), QStringLiteral("mevius.bbs.example.jp"),
        QStringLiteral("nozomi.bbs.example.jp"), QStringLiteral("peace.bbs.example.jp"),
        QStringLiteral("qb.bbs.example.jp"),     QStringLiteral("raicho.bbs.example.jp"),
        QStringLiteral("sakura.bbs.example.jp"), QStringLiteral("sora.bbs.example.jp"),
        QStringLiteral("tamae.bbs.example.jp"),  QStringLiteral("toro.bbs.example.jp"),
        QStringLiteral("uni.bbs.example.jp"),    QStringLiteral("yuzuru.bbs.example.jp"),
        QStringLiteral("zozo.bbs.example.jp"),
    };
    return servers;
}
