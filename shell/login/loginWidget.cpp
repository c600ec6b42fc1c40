#include "shell/login/loginWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/SsoLoginRecord.h"
#include "engine/include/UserRecord.h"
#include "framework/AppAccess.h"
#include "framework/AppClock.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/PageDialog.h"
#include "framework/cusWebCtrl.h"
#include "framework/wndManager.h"
#include "platform/DesktopShell.h"
#include "shell/mainwindow/mainframe.h"
#include "zelui/TextEscapes.h"
#include "zelui/UILineEdit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimerEvent>
#include <QUrl>
#include <QVariant>

#include <cstring>
#include <iterator>

namespace {

// How long a login may go without an answer.
constexpr int kLoginTimeoutMs = 30000;

// Names of the two edits, by which the keyboard rules tell them apart.
const char *const kAccountEditName = "m_pEditAccount";
const char *const kPasswordEditName = "m_pEditPassword";

AudioApplication *application()
{
    return AudioApplication::instance();
}

const StartParam &startParam()
{
    return *CPlatformConfig::instance().GetStartParam();
}

QString fieldText(const char16_t *field, int units)
{
    int length = 0;
    while (length < units && field[length] != 0)
        ++length;
    return QString::fromUtf16(field, length);
}

// Overwrites a record that carried sign-on tickets; the compiler may not drop a write through volatile.
void wipeRecord(void *record, std::size_t size)
{
    volatile unsigned char *bytes = static_cast<volatile unsigned char *>(record);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = 0;
}

} // namespace

loginWidget::loginWidget(QWidget *parent)
    : SelfWnd(parent)
    , m_logic(this)
{
    setupUi();
    CLogManager::Log_Main_Append(0, u"loginWidget finish.");
}

loginWidget::~loginWidget() = default;

void loginWidget::setupUi()
{
    CLogManager::Log_Main_Append(0, u"loginWidget setupUi.");
    setObjectName(QStringLiteral("LoginWidget"));
    CLogManager::Log_Main_Append(0, u"loginWidget setupUi finish.");

    // Read by the title bar: where the caption sits, as corner coordinates.
    setProperty("capital.margin", QRect(QPoint(2, 8), QPoint(5, 35)));

    PageDialogSettings settings;
    settings.scriptName = QStringLiteral("login");
    settings.size = QSize(402, 241);
    settings.flags = Qt::WindowFlags(PageDialog::kDialogWithMinimise);
    settings.topMargin = 35;
    settings.plugins = true;
    settings.webPrepared = [this] { on_webcompleted(); };
    // The page is loaded below, once the edits it reads are in place.
    m_view = PageDialog::setup(this, &m_logic, settings);

    // The page draws the boxes; the edits lie over them at these places of the view.
    const QString editStyle
        = QStringLiteral("QLineEdit{background:#ffffff;border:none;color:#2b3a3a;font-size:13px;padding:0 6px;"
                         "selection-background-color:#2aa58f;selection-color:#ffffff;}"
                         "QLineEdit:disabled{color:#9aa8a8;}");
    m_pEditAccount = new UILineEdit(m_view);
    m_pEditAccount->setObjectName(QLatin1String(kAccountEditName));
    m_pEditAccount->setGeometry(100, 32, 188, 24);
    m_pEditAccount->setStyleSheet(editStyle);
    m_pEditPassword = new UILineEdit(m_view);
    m_pEditPassword->setObjectName(QLatin1String(kPasswordEditName));
    m_pEditPassword->setGeometry(100, 80, 188, 24);
    m_pEditPassword->setEchoMode(QLineEdit::Password);
    m_pEditPassword->setStyleSheet(editStyle);

    // Left, top, right and bottom margins of the frame the title bar draws.
    setNcMargin(QRect(QPoint(3, 35), QPoint(5, 34)));
    setWindowIcon(QPixmap(QCoreApplication::applicationDirPath() + QStringLiteral("/webres/images/hall/halllogo.png")));
    setWindowIconPt(QPoint(10, 3));

    // The page around the edits is worked with the mouse (its boxes, the list of accounts, the choices, the
    // button): a click there leaves the keyboard in the edit the user types in, and a click on a box's frame gives
    // it to that box's edit (the page's script). Tab still moves the keyboard through the page.
    m_view->setFocusPolicy(Qt::TabFocus);

    m_view->addJsObject(QStringLiteral("plugin_account"), m_pEditAccount);
    m_view->addJsObject(QStringLiteral("password"), m_pEditPassword);

    m_timerId = 0;
    m_errorInfo = false;
    m_pEditAccount->installEventFilter(this);
    m_pEditPassword->installEventFilter(this);
    m_view->installEventFilter(this);
    installEventFilter(this);
    connect(m_pEditAccount, &QLineEdit::textChanged, this, &loginWidget::account_contentChanged);

    m_view->loadUrl(PageDialog::pageUrl(QStringLiteral("login")));
}

bool loginWidget::beginLogin()
{
    if (m_state == LoginState::SigningIn)
        return false;
    startTimeout();
    m_state = LoginState::SigningIn;
    return true;
}

void loginWidget::endLogin()
{
    stopTimeout();
    if (m_state == LoginState::SigningIn)
        m_state = LoginState::Idle;
}

void loginWidget::startTimeout()
{
    stopTimeout();
    m_timerId = startTimer(AppClock::interval(kLoginTimeoutMs), Qt::CoarseTimer);
}

void loginWidget::stopTimeout()
{
    if (m_timerId != 0)
        killTimer(m_timerId);
    m_timerId = 0;
    m_waitingForWorld = false;
}

void loginWidget::waitForWorld()
{
    // No network is waited for while the engine reads its world, however long that takes; the busy sign says what
    // the login waits for.
    stopTimeout();
    m_waitingForWorld = true;
    m_view->EnvalueJs(
        QStringLiteral("on_login_wait(\"%1\")").arg(jsString(GetString(QStringLiteral("SIM_WORLD_READING")))));
}

void loginWidget::engineAnswered()
{
    // The time-out counts from the moment the engine can answer.
    if (!m_waitingForWorld)
        return;
    startTimeout();
    m_view->EnvalueJs(QStringLiteral("on_show_loading(\"1\")"));
}

bool loginWidget::askPage(const QString &script, bool fallback)
{
    if (!m_view->pageReady())
        return fallback;
    const QVariant answer = m_view->EnvalueJs(script);
    return answer.type() == QVariant::Bool ? answer.toBool() : fallback;
}

void loginWidget::report(const QString &key)
{
    m_view->EnvalueJs(QStringLiteral("on_login_res(\"%1\")").arg(jsString(GetString(key))));
}

QVariant loginWidget::call_js(QString script)
{
    return m_view->EnvalueJs(script);
}

void loginWidget::richedit_ptrnotify(QString, QWidget *)
{ }

void loginWidget::account_contentChanged(QString)
{
    m_pEditPassword->clear();
}

void loginWidget::on_webcompleted()
{
    // A page that is prepared again while a login runs or after it ended changes nothing.
    if (m_state != LoginState::Idle)
        return;

    SsoLoginRecord record;
    std::memset(&record, 0, sizeof record);
    const StartParam &param = startParam();
    CLogManager::Log_Main_Append(0, u"bRunFormPlatform=%d.", int(param.bRunFormPlatform));
    // The sign-on road is taken once; once it failed, the page is the manual road however often it is
    // prepared again.
    const QString signOnFile = fieldText(param.configpath, 260);
    const bool signOnRead
        = param.bRunFormPlatform && !m_ssoTried && CPlatformConfig::instance().ParseAutoLoginInfo(signOnFile, &record);
    if (param.bRunFormPlatform && !m_ssoTried && !signOnRead && !signOnFile.isEmpty() && !param.restartswitchuser) {
        // Missing, or something else than a file of its size stands there (a folder, a FIFO): the log says which.
        m_ssoTried = true;
        signOnFailed(QStringLiteral("SSO_FILE_ERROR"));
        return;
    }
    if (signOnRead && !param.restartswitchuser) {
        m_ssoTried = true;
        m_logic.setSsoAccount(fieldText(record.username, int(std::size(record.username))));
        beginLogin();
        ZelAudioClientApp *client = clientApp();
        const bool started = client && client->ssoLogin(&record, 0, 0);
        wipeRecord(&record, sizeof record);
        if (started)
            return;
        // Nothing will answer: the user gets the window and the reason instead of a client without one.
        CLogManager::Log_Main_Append(0, u"ssoLogin failed.");
        endLogin();
        signOnFailed(QStringLiteral("SSO_ERROR"));
        return;
    }
    show();
    // The user types at once: into the account, or into the password when the page filled the last account.
    (m_pEditAccount->text().isEmpty() ? m_pEditAccount : m_pEditPassword)->setFocus(Qt::OtherFocusReason);
}

void loginWidget::stopRunningLogin()
{
    endLogin();
    m_logic.wipePassword();
    if (ZelAudioClientApp *client = clientApp())
        client->stopLogin();
}

void loginWidget::showIfFromPlatform()
{
    if (startParam().bRunFormPlatform)
        show();
}

void loginWidget::loginFailed(const QString &key)
{
    stopRunningLogin();
    report(key);
    showIfFromPlatform();
}

void loginWidget::signOnFailed(const QString &key)
{
    if (loginRunning())
        stopRunningLogin();
    m_view->EnvalueJs(QStringLiteral("on_show_loading(\"0\")"));
    show();
    // The status line holds one short line; these texts say what the user is to do instead, and are longer.
    application()->getWndManager()->showMessageBox(
        this, GetString(key), QString(), 2, 0, false, 318, 143, QString(), QString(), 0);
}

void loginWidget::onLoginAnswer(bool signOn, int32_t result)
{
    // A result of 0 only says the gate login follows; the time-out keeps running until then.
    if (result == 0) {
        engineAnswered();
    } else if (result == SIM_WORLD_READING) {
        waitForWorld();
    } else if (result == SIM_WORLD_NOT_LOADED) {
        if (signOn)
            signOnFailed(QStringLiteral("SIM_WORLD_NOT_LOADED"));
        else
            loginFailed(QStringLiteral("SIM_WORLD_NOT_LOADED"));
    } else if (signOn && result == GATE_RES_ERROR_VER) {
        m_errorInfo = true;
        signOnFailed(QStringLiteral("LOGIN_ERROR_INFO"));
    } else if (signOn) {
        signOnFailed(QStringLiteral("SSO_ERROR"));
    } else if (result == TIME_OUT) {
        loginFailed(QStringLiteral("LOGIN_TIMEOUT"));
    } else if (result == kLoginPlatformTooOld) {
        tellPlatformTooOld();
    } else {
        loginFailed(QStringLiteral("LOGIN_ERROR"));
    }
}

void loginWidget::tellPlatformTooOld()
{
    stopRunningLogin();
    const QPointer<loginWidget> self(this);
    const int answer = application()->getWndManager()->showMessageBox(this,
        GetString(QStringLiteral("IDS_PLATVER_LOWER2")), GetString(QStringLiteral("IDS_HALL")), 1, 1, false, 318, 143,
        GetString(QStringLiteral("IDS_DOWN_INSTALL")), QString(), 0);
    if (answer == 1) {
        DesktopShell::openUrl(QUrl(GetString(QStringLiteral("IDS_OFFICAL_UPDATE"))));
        QCoreApplication::quit();
        return;
    }
    // The box ran its own event loop: the window may be gone.
    if (!self)
        return;
    m_view->EnvalueJs(QStringLiteral("on_show_loading(\"%1\")").arg(0));
    showIfFromPlatform();
}

void loginWidget::onServerMsg(uint code, DataHead *data)
{
    const int32_t result = NoticeReader(data).result();
    switch (code) {
    case C_SSO_LOGIN_MSG:
    case C_LOGIN_MSG:
        if (loginRunning())
            onLoginAnswer(code == C_SSO_LOGIN_MSG, result);
        return;
    case C_GATE_LOGIN_MSG:
        if (!loginRunning())
            return;
        if (result == 0) {
            gateLoginDone();
        } else {
            loginFailed(QStringLiteral("GATE_ERROR"));
        }
        return;
    case C_CHANNEL_GETLIST_MSG:
        // Only the answer to the channel list this window asked for hands over.
        if (m_state == LoginState::SignedIn)
            handOver();
        return;
    default:
        return;
    }
}

void loginWidget::gateLoginDone()
{
    endLogin();
    m_state = LoginState::SignedIn;
    m_errorInfo = false;

    AudioApplication *app = application();
    ZelAudioClientApp *client = clientApp();
    if (client)
        client->getDeviceIndexes(&app->micoIndex, &app->speakIndex, &app->videoIndex);

    // The page's choices; a page that cannot answer (still loading) leaves the stored options as they are.
    const bool savePassword = askPage(QStringLiteral("is_save_pwd()"), client && client->getSavePassword());
    if (client)
        client->setSavePassword(savePassword);
    const bool autoLogin = askPage(QStringLiteral("is_auto_login()"), client && client->getAutoLogin());
    if (client)
        client->setAutoLogin(autoLogin);

    m_logic.saveSignedInAccount(savePassword);
    m_logic.wipePassword();

    if (!client)
        return;
    const UserRecord user = OwnUser::read(client);
    const NoticeReader record(&user, int(sizeof user));
    const QString name = record.text16(UserRecord::kAccountOffset, UserRecord::kAccountUnits);
    const qint64 userId = qint64(record.value<quint64>(UserRecord::kUserIdOffset));
    CLogManager::Log_Main_Append(0, u"userinfo:%s(%I64d).\n", name, userId);
    CLogManager::SetLoginInfo(name, userId, client->getLoginTime());
    client->reqChannelList();
}

void loginWidget::handOver()
{
    m_state = LoginState::HandedOver;
    hide();
    CLogManager::Log_Main_Append(0, u"receive msg C_CHANNEL_GETLIST_MSG.");
    wndManager *registry = application()->getWndManager();
    // The main window is made at start-up; should it be missing, one is made now rather than leaving the
    // user without any window.
    if (!registry->mainWidget())
        registry->createMainWnd();
    auto *main = qobject_cast<mainframe *>(registry->mainWidget());
    if (main) {
        main->loadHallInfo();
        main->show();
        if (main->isVisible())
            activateWnd(main);
        else if (main->open_mainwnd())
            forceForegroundWnd(main);
    }
    // Over the main window, shown after it: this window is hidden now and deleted soon, and a box it owned would
    // go with it unseen.
    m_logic.tellAccountNotKept(main);
}

void loginWidget::loginTimedOut()
{
    m_view->EnvalueJs(QStringLiteral("on_show_loading(\"%1\")").arg(0));
    stopRunningLogin();
    showIfFromPlatform();
    application()->getWndManager()->showMessageBox(this, GetString(QStringLiteral("IDS_LOGIN_TIMEOUT_TIP")), QString(),
        2, 0, false, 318, 143, QString(), QString(), 0);
}

bool loginWidget::eventFilter(QObject *watched, QEvent *event)
{
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent *>(event)->key() : 0;
    // Return signs in wherever in the window it is typed. It is taken where it is typed, not where it would pass
    // on to: the page hands the focus to one of its own elements while a login runs (the edits are disabled
    // then), and that element would keep every later Return for itself.
    const bool inWindow
        = watched == this || watched == m_view || watched == m_pEditAccount || watched == m_pEditPassword;
    if (inWindow && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        m_view->EnvalueJs(QStringLiteral("login_by_key_down()"));
        event->accept();
        return true;
    }
    const QString name = watched->objectName();
    if (name == QLatin1String(kPasswordEditName)) {
        if (event->type() == QEvent::FocusIn && m_errorInfo)
            m_view->EnvalueJs(QStringLiteral("empty_pwd()"));
        else if (key == Qt::Key_Tab)
            m_view->EnvalueJs(QStringLiteral("on_tabpress(\"plugin_pwd\")"));
    } else if (name == QLatin1String(kAccountEditName)) {
        if (event->type() == QEvent::FocusIn && m_errorInfo) {
            m_view->EnvalueJs(QStringLiteral("empty_object()"));
        } else if (key == Qt::Key_Tab) {
            m_pEditPassword->setFocus(Qt::OtherFocusReason);
            event->accept();
            return true;
        }
    }
    return SelfWnd::eventFilter(watched, event);
}

void loginWidget::timerEvent(QTimerEvent *event)
{
    if (m_timerId != 0 && event->timerId() == m_timerId)
        loginTimedOut();
    SelfWnd::timerEvent(event);
}

void loginWidget::closeEvent(QCloseEvent *event)
{
    event->accept();
    QCoreApplication::quit();
}

void loginWidget::reject()
{ }
