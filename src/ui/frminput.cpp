/*
 * Asks for one line of text in a small modal window and returns it with whether OK was pressed.
 * fInputBox builds the window on its stack, fills in the caption, prompt, initial text and secret
 * character, and runs it until it closes. The window writes its answer straight into the m_result
 * of the frmInput object through a reference, so that object must outlive it. The buttons record
 * the text before they close the window, while Esc leaves the empty, unaccepted result set at
 * construction.
 */
#include "frminput.h"

#include "numerickeyinput.h"
#include "platform/windowsystem.h"
#include "shell/twips.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>

namespace {

// Shows a chosen character in place of each typed one.
class SecretStyle : public QProxyStyle {
public:
    explicit SecretStyle(QChar secret) : m_secret(secret) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        // A line edit in password mode asks its style for this hint; the answer is the UTF-16 code
        // of the character to paint.
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_secret.unicode();
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

private:
    QChar m_secret;
};

// The dialog's window. Esc, with any modifier, is seen before the controls and closes it.
class InputWindow : public QDialog {
public:
    InputWindow(DialogResult& result, const KeyFilter& filter, QWidget* owner)
        : QDialog(owner), m_result(result) {
        setObjectName(QStringLiteral("frmInput"));
        setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
        setWindowTitle(QStringLiteral("Input"));
        setFixedSize(twips::toPixels(4380), twips::toPixels(975));

        message = new QLabel(this);
        message->setObjectName(QStringLiteral("LblMessage"));
        message->setGeometry(twips::toPixels(twips::Rect{120, 30, 3330, 225}));
        input = new QLineEdit(this);
        input->setObjectName(QStringLiteral("InputBox"));
        input->setGeometry(twips::toPixels(twips::Rect{72, 288, 3324, 336}));
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("CmdButton(0)"));
        ok->setGeometry(twips::toPixels(twips::Rect{3456, 108, 876, 336}));
        ok->setDefault(true);
        cancel = new QPushButton(QStringLiteral("Cancel"), this);
        cancel->setObjectName(QStringLiteral("CmdButton(1)"));
        cancel->setGeometry(twips::toPixels(twips::Rect{3456, 540, 876, 336}));
        // Cancel does not take over Enter when it has the focus; OK stays the default button.
        cancel->setAutoDefault(false);
        QWidget::setTabOrder(input, ok);
        QWidget::setTabOrder(ok, cancel);

        new NumericKeyInput(input, input, [filter] { return filter; });
        // Qt calls the filter installed last first, so for the text box Esc reaches this window
        // before the numeric key filter.
        for (QWidget* w : {static_cast<QWidget*>(input), static_cast<QWidget*>(ok),
                           static_cast<QWidget*>(cancel)})
            w->installEventFilter(this);

        connect(ok, &QPushButton::clicked, this, [this] {
            m_result = {input->text(), true};
            accept();
        });
        connect(cancel, &QPushButton::clicked, this, [this] {
            // Cancel keeps the typed text, unlike Esc, so a caller has to check accepted rather
            // than whether the text is empty.
            m_result = {input->text(), false};
            reject();
        });

        // Loading the window: a fresh result, centred on the screen, not above other windows.
        m_result = DialogResult();
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect s = screen->geometry();
            // The screen's own offset is added: on a screen 1920 wide starting at 0, a window 300
            // wide goes to x 810.
            move(s.left() + (s.width() - width()) / 2, s.top() + (s.height() - height()) / 2);
        }
        winsys::SetTopmost(this, 0);
    }

    void setSecret(const QString& secret) {
        if (secret.isEmpty()) {
            input->setEchoMode(QLineEdit::Normal);
            return;
        }
        // Just the first character of secret counts. setStyle() does not take ownership, so the
        // window becomes the style's parent and deletes it.
        auto* style = new SecretStyle(secret.front());
        style->setParent(this);
        input->setStyle(style);
        input->setEchoMode(QLineEdit::Password);
    }

    QLabel* message;
    QLineEdit* input;
    QPushButton* ok;
    QPushButton* cancel;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        return QDialog::eventFilter(watched, event);
    }
    // Reached when the key goes to the window itself. QDialog alone would close on Esc only
    // without modifiers.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            reject();
            return;
        }
        QDialog::keyPressEvent(event);
    }

private:
    DialogResult& m_result;
};

} // namespace

DialogResult frmInput::fInputBox(const QString& nFormName, const QString& nMessage,
                                 const QString& nInputBox, const QString& nSecret, int nInputLimit,
                                 int nLimit, bool nMinus, QWidget* owner) {
    m_inputLimit = nInputLimit;
    m_limit = nLimit;
    m_minus = nMinus;
    KeyFilter filter;
    // Only -1 turns the numeric filter on; with the default 0 the limit and minus settings have no
    // effect.
    filter.active = m_inputLimit == -1;
    filter.limit = m_limit;
    filter.minus = m_minus;

    InputWindow window(m_result, filter, owner);
    window.setWindowTitle(nFormName);
    window.message->setText(nMessage);
    window.input->setText(nInputBox);
    window.setSecret(nSecret);
    window.input->setFocus();
    // exec() runs its own event loop, so code called from it can reach the window through
    // window(); the pointer is cleared before the local window is destroyed.
    m_window = &window;
    window.exec();
    m_window = nullptr;
    return m_result;
}
