/*
 * Shows a small frameless pop-up with two radio buttons and a key editor, and turns what they show
 * into a stored hotkey once the pop-up loses activation. setKeyMode loads a choice into the
 * controls and into the m_key members, which stand for the choice last taken. closeAndStore
 * compares the controls with those members, converts the key with toKeyCode, saves it through the
 * engine, reads it back, and then updates the members and calls announce. A refused key or a
 * failed save returns through setKeyMode to the old members, so they must stay untouched until the
 * save is confirmed.
 */
#include "shell/mainwindow/ManagerKeyMode.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/StoredHotkey.h"
#include "framework/GetString.h"
#include "framework/IMainWnd.h"
#include "framework/PopupPlace.h"
#include "framework/SettingsNotKept.h"
#include "framework/wndManager.h"
#include "platform/VirtualKeyMap.h"
#include "room/roomWidget.h"
#include "shell/mainwindow/QAudioKeySequenceEdit.h"
#include "zelui/ScreenLookup.h"

#include <QEvent>
#include <QKeySequence>
#include <QRadioButton>

#include <mutex>

namespace {

const char kStyleSheet[] = "QDialog{background-color:rgb(255,255,255);border: 1px solid #acacac;font-color:#2f2f2f;"
                           "background-image:url(:/client/menuitem_bk.png);background-repeat:repeat-y;}"
                           "QRadioButton::indicator::unchecked{image: url(:/client/unchecked.png);}"
                           "QRadioButton::indicator::checked{image: url(:/client/checked.png);}";

// The dialog opens above its parent's bottom edge instead when it would pass the bottom of the screen.
constexpr int kAboveEdgeGap = 35;

} // namespace

// The pictures of the style sheet are compiled into the shell library, which keeps them only when they are
// registered explicitly.
static void loadPictures()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this function has to stay outside the
    // unnamed one above.
    static std::once_flag once;
    std::call_once(once, [] { Q_INIT_RESOURCE(talkmode); });
    roomWidget::loadPictures();
}

ManagerKeyMode::ManagerKeyMode(uint32_t keyMode, uint32_t keyCode, const QString &keyName, QWidget *parent)
    : QDialog(parent)
{
    // The resources must be registered before the style sheet that names their pictures is
    // applied.
    loadPictures();
    setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    setFixedSize(150, 60);

    // Created before the buttons and the editor: later siblings are stacked higher, so the bar
    // lies behind them instead of covering their text.
    m_highlight = new QWidget(this);
    m_highlight->resize(148, 23);
    m_highlight->setStyleSheet(QStringLiteral("background-color:rgb(220, 240, 251)"));
    m_highlight->hide();

    m_autoButton = new QRadioButton(GetString(QStringLiteral("AUTO_TALKMODEL")), this);
    m_autoButton->setGeometry(8, 10, 140, m_autoButton->sizeHint().height());
    m_holdButton = new QRadioButton(GetString(QStringLiteral("HOLDKEYBOARD_TALKMODEL")), this);
    m_holdButton->setGeometry(8, 35, 140, m_holdButton->sizeHint().height());
    m_keyEdit = new QAudioKeySequenceEdit(this);
    m_keyEdit->setGeometry(88, 31, 57, 20);

    setKeyMode(keyMode, keyCode, keyName);

    connect(m_autoButton, &QRadioButton::clicked, this, &ManagerKeyMode::disablestatus);
    connect(m_holdButton, &QRadioButton::clicked, this, &ManagerKeyMode::enablestatus);
    // The dialog filters itself to see its own deactivation; the filters on the three controls
    // serve the highlight bar.
    installEventFilter(this);
    m_autoButton->installEventFilter(this);
    m_holdButton->installEventFilter(this);
    m_keyEdit->installEventFilter(this);
}

ManagerKeyMode::~ManagerKeyMode() = default;

void ManagerKeyMode::setKeyMode(uint32_t keyMode, uint32_t keyCode, const QString &keyName)
{
    m_keyMode = keyMode;
    m_keyCode = keyCode;
    m_keyName = keyName;
    // An empty name gives an empty sequence, and closing the dialog with that stores nothing.
    m_keyEdit->setKeySequence(QKeySequence::fromString(keyName, QKeySequence::NativeText));
    if (keyMode == 0) {
        // setChecked does not emit clicked, so the slot that switches the editor has to be called
        // by hand, here and in the branch below.
        m_autoButton->setChecked(true);
        disablestatus();
    } else if (keyMode == 1) {
        m_holdButton->setChecked(true);
        enablestatus();
    }
}

uint32_t ManagerKeyMode::toKeyCode(int combination)
{
    // Ctrl+A arrives as Qt::CTRL | 0x41. The Ctrl bit is taken off and becomes 17, the key maps to
    // 65, and the result is (17 << 16) | 65 = 1114177. For Ctrl+Shift+A the Shift bit stays in the
    // key, so the lookup finds nothing and the result is 0.
    uint32_t modifier = 0;
    int key = combination;
    if (key & Qt::CTRL) {
        modifier = VirtualKeyMap::kControl;
        key &= ~int(Qt::CTRL);
    } else if (key & Qt::SHIFT) {
        modifier = VirtualKeyMap::kShift;
        key &= ~int(Qt::SHIFT);
    } else if (key & Qt::ALT) {
        modifier = VirtualKeyMap::kAlt;
        key &= ~int(Qt::ALT);
    }
    // Any modifier still in the value leaves no key the table knows; a modifier without a key would arm
    // push-to-talk on a key nobody can press, so the combination has no stored form at all.
    const uint16_t virtualKey = VirtualKeyMap::QtKeyToVirtualKey(key);
    if (virtualKey == 0)
        return 0;
    return (modifier << 16) | virtualKey;
}

uint32_t ManagerKeyMode::currentMode() const
{
    // Mode 0 is also the answer when neither button is checked, as after opening with a mode other
    // than 0 or 1.
    return m_holdButton->isChecked() ? 1 : 0;
}

void ManagerKeyMode::enablestatus()
{
    m_keyEdit->setEnabled(true);
}

void ManagerKeyMode::disablestatus()
{
    m_keyEdit->setEnabled(false);
}

bool ManagerKeyMode::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        if (watched == m_autoButton) {
            m_highlight->move(1, 5);
            m_highlight->show();
        } else if (watched == m_holdButton || watched == m_keyEdit) {
            // The editor sits on the hold button's row, so both light the same bar. At 23 pixels
            // high it covers y 30 to 52 here and 5 to 27 for the automatic button.
            m_highlight->move(1, 30);
            m_highlight->show();
        }
        break;
    case QEvent::Leave:
        if (watched == m_autoButton || watched == m_holdButton || watched == m_keyEdit || watched == this)
            m_highlight->hide();
        break;
    case QEvent::WindowDeactivate:
        // Only the dialog's own deactivation stores the choice. The event ends here and does not
        // go on to QDialog.
        if (watched == this) {
            closeAndStore();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ManagerKeyMode::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    placeUnderParent();
    // The pop-up must become active, because losing activation is what makes it close and store.
    activateWindow();
}

void ManagerKeyMode::placeUnderParent()
{
    QWidget *owner = parentWidget();
    if (!owner)
        return;
    // Under the owner's foot, or, where the screen ends first, above the row of its bottom bar.
    const QPoint edge = owner->mapToGlobal(QPoint(owner->width() / 2, owner->height()));
    // A strip one pixel wide at the owner's horizontal centre. With the owner's foot at y 600 it
    // covers y 566 to 599, which is the row to stay clear of when the pop-up goes above.
    const QRect barRow(QPoint(edge.x(), edge.y() - kAboveEdgeGap + 1), QPoint(edge.x(), edge.y() - 1));
    move(PopupPlace::besideButton(barRow, size(), edge.x() - width() / 2, false, ScreenLookup::areaOf(owner)));
}

void ManagerKeyMode::closeAndStore()
{
    const uint32_t mode = currentMode();
    const QKeySequence sequence = m_keyEdit->keySequence();
    hide();
    if (sequence.isEmpty())
        return;

    // A sequence can hold up to four combinations, and a name loaded by setKeyMode may bring
    // several; the last one counts.
    const QKeySequence combination(sequence[sequence.count() - 1]);
    const uint32_t code = toKeyCode(int(combination[0]));
    if (code == 0) {
        refuseKey(combination.toString(QKeySequence::NativeText));
        return;
    }
    // The key text is not compared: the same mode and code mean the same choice, however the key
    // is spelt.
    if (mode == m_keyMode && code == m_keyCode)
        return;

    const QString name = combination.toString(QKeySequence::PortableText);
    if (AudioApplication *app = AudioApplication::instance()) {
        if (ZelAudioClientApp *engine = app->getClientApp()) {
            engine->saveHotkey(int32_t(mode), int32_t(code), name.toUtf8().constData());
            // A choice the engine could not store is not taken: the stored one stays in force.
            StoredHotkey stored;
            if (!StoredHotkey::read(engine, &stored) || stored.mode != int32_t(mode) || stored.code != code) {
                // The members still hold the previous choice at this point, so this puts the
                // controls back to it.
                setKeyMode(m_keyMode, m_keyCode, m_keyName);
                SettingsNotKept::report(parentWidget(), QStringLiteral("the talk key %1").arg(name));
                return;
            }
        }
    }
    // The values become the ones shown on opening, so closing again without a change stores nothing.
    m_keyMode = mode;
    m_keyCode = code;
    m_keyName = name;
    announce(mode, code, name);
}

void ManagerKeyMode::refuseKey(const QString &keyText)
{
    CLogManager::Log_Main_Append(0, u"ManagerKeyMode: refused the talk key %s.", keyText);
    // The dialog goes back to the stored choice, which stays in force.
    setKeyMode(m_keyMode, m_keyCode, m_keyName);
    AudioApplication *app = AudioApplication::instance();
    if (!app)
        return;
    const QString text = GetString(QStringLiteral("IDS_TALKKEY_REFUSED")).arg(keyText);
    app->getWndManager()->showMessageBox(
        nullptr, text, GetString(QStringLiteral("IDS_TIPS")), 2, 0, false, 318, 143, QString(), QString(), 0);
}

void ManagerKeyMode::announce(uint32_t keyMode, uint32_t keyCode, const QString &keyName)
{
    // Listeners of the signal hear of the change before the main window, which is called directly
    // and not through the signal. A receiver that uses both ways is told twice.
    emit updatekeymode(keyMode, keyCode, keyName);
    AudioApplication *app = AudioApplication::instance();
    wndManager *registry = app ? app->getWndManager() : nullptr;
    if (!registry || !registry->mainWidget())
        return;
    if (IMainWnd *main = registry->mainWndInterface())
        main->updatekeymode(keyMode, keyCode, keyName);
    else
        CLogManager::Log_Main_Append(0, u"ManagerKeyMode: the main window takes no talk-mode change.");
}
