#pragma once

#include <QDialog>
#include <QString>

#include <cstdint>

class QAudioKeySequenceEdit;
class QRadioButton;

// The talk-mode pop-up the room shows under its talk-mode control: automatic talking, or talking while a
// key is held. It closes as soon as it loses activation and only then stores a changed choice in the engine
// and announces it: to the main window (kMainWndName, IMainWnd::updatekeymode with the same arguments) and
// through the signal updatekeymode.
//
// Key codes take the stored form: bits 0-15 the Windows virtual-key code of the key, bits 16-23 the code of
// one modifier (17 Ctrl, 16 Shift, 18 Alt) or 0; 0 as a whole means no key. A combination that form cannot
// hold is refused with a message and nothing is stored. A choice the engine did not keep (its file could not be
// written) is not announced; the user is told, and the stored choice stays in force.
class ManagerKeyMode : public QDialog
{
    Q_OBJECT

public:
    ManagerKeyMode(uint32_t keyMode, uint32_t keyCode, const QString &keyName, QWidget *parent);
    ~ManagerKeyMode() override;

    // Shows the stored choice: mode 0 checks the automatic button and disables the key editor, mode 1 checks
    // the hold-key button and enables it, any other mode leaves both buttons. The name is the key's native
    // text.
    void setKeyMode(uint32_t keyMode, uint32_t keyCode, const QString &keyName);

    // The stored form of a key combination (a key with its modifier bits). Ctrl is taken before Shift before
    // Alt, and only one of them; 0 when nothing is left that the form can hold as the key: modifiers alone,
    // a second modifier, Meta, or a key without a virtual-key code.
    static uint32_t toKeyCode(int combination);

    // What the dialog shows now.
    uint32_t currentMode() const;
    QAudioKeySequenceEdit *keyEdit() const { return m_keyEdit; }
    QRadioButton *autoButton() const { return m_autoButton; }
    QRadioButton *holdButton() const { return m_holdButton; }
    QWidget *highlightBar() const { return m_highlight; }

signals:
    void updatekeymode(uint32_t keytype, uint32_t keycode, QString keyname);

public slots:
    void enablestatus();
    void disablestatus();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void placeUnderParent();
    void closeAndStore();
    void refuseKey(const QString &keyText);
    void announce(uint32_t keyMode, uint32_t keyCode, const QString &keyName);

    uint32_t m_keyMode = 0;
    uint32_t m_keyCode = 0;
    QString m_keyName;
    QWidget *m_highlight = nullptr;
    QRadioButton *m_autoButton = nullptr;
    QRadioButton *m_holdButton = nullptr;
    QAudioKeySequenceEdit *m_keyEdit = nullptr;
};
