// The windows as a Japanese desktop shows them: the font chain, the information box at that
// font, and Qt's own texts in Japanese. Needs IPA P Gothic (fonts-ipafont-gothic) and Qt's
// translations (qt6-translations-l10n), which the test command installs.

#include "../common/scriptedprompts.h"
#include "search/searchrun.h"
#include "shell/infotext.h"
#include "ui/application.h"
#include "ui/form1.h"
#include "ui/infobox.h"
#include "ui/module1.h"
#include "ui/qttranslations.h"
#include "ui/uifont.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

namespace {

// Fills each field a test does not care about with a fixed value, so the length of the text built
// from the record varies through the memo alone.
ThreadRecord record(const QString& memo) {
    ThreadRecord r;
    r[ThreadRecord::Status] = QStringLiteral("0");
    r[ThreadRecord::Importance] = QStringLiteral("2");
    r[ThreadRecord::Title] = QStringLiteral("既婚男性が語るスレ Part12");
    r[ThreadRecord::Server] = QStringLiteral("hayabusa.bbs.example.jp");
    r[ThreadRecord::BoardFolder] = QStringLiteral("kankon");
    r[ThreadRecord::ThreadKey] = QStringLiteral("1734000012");
    r[ThreadRecord::ResponseCount] = QStringLiteral("1001");
    r[ThreadRecord::LastFetched] = QStringLiteral("2026/12/18 22:22:22");
    r[ThreadRecord::LastWritten] = QStringLiteral("2026/12/18 22:20:00");
    r[ThreadRecord::BoardName] = QStringLiteral("既婚男性");
    r[ThreadRecord::Memo] = memo;
    r[ThreadRecord::EntryNo] = QStringLiteral("1000");
    return r;
}

} // namespace

// Qt Test runs the slots in the order they are declared, initTestCase first, all in one process.
// The font and the translations set there are state of the application, so the later tests build
// on them and must not undo them.
class TestJapaneseDesktop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void familyChain_data();
    void familyChain();
    void windowFont();
    void infoBoxShowsEveryLine_data();
    void infoBoxShowsEveryLine();
    void longTextScrollsBesideTheOnTopBox();
    void qtTextsAreJapanese();
    void translationsBesideTheProgram();
    void windowsShowTheIcon();
};

// When a check here fails, Qt Test runs none of the test functions, so a missing package shows as
// one clear message instead of a row of odd font and text mismatches.
void TestJapaneseDesktop::initTestCase() {
    QVERIFY2(QFontDatabase::hasFamily(QStringLiteral("IPAPGothic")),
             "IPA P Gothic is missing: apt-get install fonts-ipafont-gothic");
    QVERIFY2(qttranslations::install(*QCoreApplication::instance()),
             "Qt's Japanese texts are missing: apt-get install qt6-translations-l10n");
    // Widgets take the application's font when none is set on them, so it is applied before the
    // first window is built.
    uifont::apply();
}

// The installed families stand in another order than the expected ones: the first row lists Meiryo
// UI first and still expects ＭＳ Ｐゴシック first. The order therefore has to come from the chain.
// DejaVu Sans drops out where it is installed, and with nothing else there the result is an empty
// list.
void TestJapaneseDesktop::familyChain_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("chosen");
    QTest::newRow("Windows, by its Japanese name") << QStringList{"Meiryo UI", "ＭＳ Ｐゴシック"}
                                                   << QStringList{"ＭＳ Ｐゴシック", "Meiryo UI"};
    QTest::newRow("Debian") << QStringList{"Noto Sans CJK JP", "IPAPGothic", "DejaVu Sans"}
                            << QStringList{"IPAPGothic", "Noto Sans CJK JP"};
    QTest::newRow("no Japanese font") << QStringList{"DejaVu Sans"} << QStringList{};
}

void TestJapaneseDesktop::familyChain() {
    QFETCH(QStringList, installed);
    QFETCH(QStringList, chosen);
    // The lambda stands in for the font database, so the outcome does not depend on the fonts of
    // the machine that runs the test.
    QCOMPARE(
        uifont::installedFamilies(
            uifont::chain(), [&](const QString& family) { return installed.contains(family); }),
        chosen);
}

void TestJapaneseDesktop::windowFont() {
    // QFontInfo tells which font was really matched, whereas QFont only repeats what was asked
    // for. A silent substitute would go unnoticed without it.
    QCOMPARE(QFontInfo(QApplication::font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(QApplication::font()).pixelSize(), 12);
    Module1 module;
    ScriptedPrompts prompts;
    // The form is handed both objects, so they are declared before it and destroyed after it.
    Form1 form(module, prompts);
    QCOMPARE(QFontInfo(form.label3()->font()).family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(QFontInfo(form.text1()->font()).family(), QStringLiteral("IPAPGothic"));
}

// The number is that of the paragraphs in the text, which equals the lines on screen only while
// nothing wraps. The test checks the two separately.
void TestJapaneseDesktop::infoBoxShowsEveryLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::newRow("record") << infotext::informationText(record(QStringLiteral("あとで読む"))) << 8;
    QTest::newRow("no match") << search::noMatchPicture << 7;
}

// Every line shows whole, unwrapped and without scrolling, and none runs under the 最前面 box.
void TestJapaneseDesktop::infoBoxShowsEveryLine() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    Module1 module;
    ScriptedPrompts prompts;
    Form1 form(module, prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    InfoBox* box = form.text1();
    box->setText(text);
    // Setting the text can leave layout and scroll bar updates in the event queue. They are worked
    // off before anything is measured.
    QCoreApplication::processEvents();

    // A range of 0 means that the whole text fits the view, which a hidden scroll bar alone would
    // not prove.
    QCOMPARE(box->verticalScrollBar()->maximum(), 0);
    QVERIFY(!box->verticalScrollBar()->isVisible());
    QCOMPARE(box->document()->blockCount(), lines);
    // geometry() is relative to the check box's parent, while the lines below are mapped to the
    // form. The two can be compared only while the check box sits directly in the form.
    const QRect onTop = form.findChild<QCheckBox*>(QStringLiteral("chkOnTop"))->geometry();
    const QRect shown = box->viewport()->rect();
    for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
        QCOMPARE(block.layout()->lineCount(), 1);
        // The caret at the end of the paragraph marks how far its text reaches, in viewport
        // coordinates.
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        const QRect caret = box->cursorRect(end);
        // The rectangle runs from the left edge of the view to the caret, at the caret's height.
        // If it lies inside the view, the line is cut neither at the right nor at the bottom.
        const QRect line(QPoint(shown.left(), caret.top()), caret.bottomLeft());
        QVERIFY2(shown.contains(line), qPrintable(block.text()));
        const QRect inForm(box->viewport()->mapTo(&form, line.topLeft()), line.size());
        QVERIFY2(!inForm.intersects(onTop), qPrintable(block.text()));
    }
}

void TestJapaneseDesktop::longTextScrollsBesideTheOnTopBox() {
    Module1 module;
    ScriptedPrompts prompts;
    Form1 form(module, prompts);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    InfoBox* box = form.text1();
    // Twelve times four characters make a memo of 48, enough to push the text past the height of
    // the box.
    box->setText(infotext::informationText(record(QStringLiteral("長いメモ").repeated(12))));
    QCoreApplication::processEvents();
    QScrollBar* bar = box->verticalScrollBar();
    QVERIFY(bar->isVisible());
    const QRect onTop = form.findChild<QCheckBox*>(QStringLiteral("chkOnTop"))->geometry();
    // The bar is nested inside the text box, so its corner is mapped to the form before it is
    // compared with the check box.
    const QRect barInForm(bar->mapTo(&form, QPoint(0, 0)), bar->size());
    QVERIFY(!barInForm.intersects(onTop));
    // A bar squeezed to almost nothing would also miss the check box, so a minimum height is asked
    // for as well.
    QVERIFY(barInForm.height() > 40);
}

void TestJapaneseDesktop::qtTextsAreJapanese() {
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("キャンセル"));

    QFileDialog dialog;
    // Only Qt's own dialog is made of child widgets. With a native one there would be no labels or
    // buttons to look up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    QVERIFY2(labels.contains(QStringLiteral("ファイルの種類:")), qPrintable(labels.join(u'|')));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
}

// Installs from given folders in two rounds: an empty folder has to fail, and the same folder has
// to do once the catalogue is copied into it.
void TestJapaneseDesktop::translationsBesideTheProgram() {
    QTemporaryDir beside;
    QVERIFY(!qttranslations::install(*QCoreApplication::instance(), {beside.path()}));
    QString catalogue;
    for (const QString& folder : qttranslations::folders()) {
        // The isEmpty() test keeps the first folder that holds the catalogue, and later ones do
        // not replace it.
        if (catalogue.isEmpty() && QFile::exists(folder + QStringLiteral("/qtbase_ja.qm")))
            catalogue = folder + QStringLiteral("/qtbase_ja.qm");
    }
    QVERIFY(QFile::copy(catalogue, beside.path() + QStringLiteral("/qtbase_ja.qm")));
    // The first folder does not exist, so this succeeds only if the search goes on to the next
    // one.
    QVERIFY(qttranslations::install(*QCoreApplication::instance(),
                                    {beside.path() + QStringLiteral("/none"), beside.path()}));
    QCOMPARE(qttranslations::folders().first(),
             QCoreApplication::applicationDirPath() + QStringLiteral("/translations"));
}

void TestJapaneseDesktop::windowsShowTheIcon() {
    // The application's icon is read after this call, which has to set it.
    prepareJapaneseDesktop(*qApp);
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (const int size : {16, 32, 48, 256}) {
        QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        // Drawn, not an empty or missing picture: opaque in the middle.
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        // For size 16 this is the pixel at (8, 8). An alpha of 255 is fully opaque, while a blank
        // pixmap would give 0.
        QCOMPARE(image.pixelColor(size / 2, size / 2).alpha(), 255);
    }
    Module1 module;
    ScriptedPrompts prompts;
    Form1 form(module, prompts);
    // Equal cache keys mean that the form shares the application's icon itself and not a
    // look-alike loaded separately.
    QCOMPARE(form.windowIcon().cacheKey(), icon.cacheKey());
}

// The macro creates the QApplication that the fonts and widgets need. As the class with Q_OBJECT
// stands in a .cpp file, moc's output for it is included right after.
QTEST_MAIN(TestJapaneseDesktop)
#include "tst_japanesedesktop.moc"
