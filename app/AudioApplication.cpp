#include "app/AudioApplication.h"

#include "app/CBase64.h"
#include "app/CLogManager.h"
#include "app/CPlatformConfig.h"
#include "engine/include/CustomEvents.h"
#include "engine/include/NoticeReader.h"
#include "framework/IMainWnd.h"
#include "framework/OwnUser.h"
#include "zelui/ScreenLookup.h"
#include "zelui/ZelResourceManager.h"
#include "zelui/ZelTheme.h"

#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QTranslator>
#include <QUrl>
#include <QWidget>
#include <QtDebug>

#include <algorithm>
#include <cstring>

namespace {

AudioApplication *g_application = nullptr;

// Every window of the client is drawn by the raster painter and none makes a GL context; without the platform's
// GL integration no GL driver is loaded to pick each window's visual (tens of MiB resident with a software one).
// A GL integration named in the environment is kept.
int &withoutGlIntegration(int &argc)
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    return argc;
}

// The platform's login host handed to the client engine, at most 31 bytes.
constexpr char kLoginHost[] = "login.halvi.example";
static_assert(sizeof(kLoginHost) <= 32, "the login host fits its 32-byte buffer");

const QString kActionUrlPrefix = QStringLiteral("url=zelaudio://action=");

// The host of an address text of the string bundle: a URL, or "host[:port]" without a scheme.
QString hostOf(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return QString();
    const QUrl url(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
    return url.host().toLower();
}

} // namespace

AudioApplication::AudioApplication(int &argc, char **argv)
    : QApplication(withoutGlIntegration(argc), argv)
    , m_appLogic(this)
    , m_wndManager(std::make_unique<wndManager>())
    , m_engineQueues(this)
{
    g_application = this;
    const QString dir = QCoreApplication::applicationDirPath();

    parserXml(dir + QStringLiteral("/data/StringBundle.xml"), ResourceTables::StringMode);
    parserXml(dir + QStringLiteral("/data/award_info.xml"), ResourceTables::AwardMode);

    ZelResourceManager *resources = GetResourceManager();
    resources->loadTextStyles(dir + QStringLiteral("/data/fonttextstyle.xml"));
    if (ZelTheme *theme = resources->theme())
        theme->load(dir + QStringLiteral("/data/theme/config.xml"));

    m_emotionTable.load(dir + QStringLiteral("/data/emotion.xml"));

    m_translator = std::make_unique<QTranslator>();
    // Without the file the toolkit's own texts simply stay untranslated.
    (void)m_translator->load(dir + QStringLiteral("/data/qt_zh_CN.qm"));
    installTranslator(m_translator.get());

    curUserInfo = new UserRecord;
    std::memset(curUserInfo, 0, sizeof *curUserInfo);
    // The flag stands for a desktop that offers per-process task-bar grouping and capture of all sound;
    // every system this client runs on does.
    bSysInfoWin7 = true;
}

AudioApplication::~AudioApplication()
{
    // No engine thread may reach this object once it is going away, and windows go while the
    // application still exists.
    m_appLogic.releaseDll();
    m_wndManager.reset();
    delete curUserInfo;
    curUserInfo = nullptr;
    if (m_translator)
        removeTranslator(m_translator.get());
    m_translator.reset();
    g_application = nullptr;
}

AudioApplication *AudioApplication::instance()
{
    return g_application;
}

bool AudioApplication::initAppDll()
{
    ZelAudioClientApp *client = getClientApp();
    if (!client) {
        CLogManager::Log_Main_Append(0, u"AudioApplication::initAppDll no client engine.");
        return false;
    }
    char host[32] = {};
    std::memcpy(host, kLoginHost, sizeof kLoginHost - 1);
    CPlatformConfig &config = CPlatformConfig::instance();
    const uint32_t version = config.GetPlatformVer();
    CLogManager::Log_Main_Append(0, u"GetPlatformVer:%u", version);
    const std::u16string logFolder = CLogManager::GetLogPath(true).toStdU16String();
    const EngineLogCallback log = &CLogManager::Log_App_Append;
    return client->initApp(int32_t(std::strlen(host)), host, logFolder.c_str(), log, version, config.GetStartParam(), 0,
        config.IsFlashVersionOk() ? 1 : 0);
}

void AudioApplication::releaseTalkKey()
{
    if (!hotkeyDown)
        return;
    hotkeyDown = false;
    if (ZelAudioClientApp *engine = getClientApp())
        engine->pushToTalkUp();
}

void AudioApplication::uninitApp()
{
    // A talk still going on ends while the engine can still be told.
    releaseTalkKey();
    m_appLogic.releaseDll();
    m_wndManager->removeAllWnd();
    if (m_popupCloser)
        m_popupCloser();
}

QString AudioApplication::GetString(const QString &key)
{
    lastString = m_tables.findString(key);
    return lastString;
}

AwardInfo AudioApplication::getAwardInfo(const QString &id, const QString &type) const
{
    return m_tables.findAward(id, type);
}

void AudioApplication::parserXml(const QString &path, int mode)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug("File has loaded...");
        m_tables.load(&file, mode);
    } else {
        qDebug("No file to read...");
    }
}

// Engine side: any thread; only the queues are touched.

int32_t AudioApplication::onServerMsg(uint32_t code, const void *data)
{
    m_engineQueues.pushServerMsg(code, data);
    return 0;
}

void AudioApplication::onImageData(int32_t, int32_t, const uint8_t *bytes, int32_t size, int32_t width, int32_t height)
{
    m_engineQueues.pushImageData(bytes, size, width, height);
}

// GUI side: the queues hand records over with no lock held; a notice event delivers notices for a few
// milliseconds at most, a frame event one frame.

void AudioApplication::customEvent(QEvent *event)
{
    switch (int(event->type())) {
    case EVENT_SERVER_MSG:
        m_engineQueues.dispatchServerMsg(
            [this](uint32_t code, DataHead *data) { m_wndManager->broadcastServerMsg(code, data); });
        break;
    case EVENT_IMAGE_DATA:
        m_engineQueues.dispatchImageData([this](const uchar *bytes, uint size, uint width, uint height) {
            m_wndManager->forwardImageData(0, 0, bytes, size, width, height);
        });
        break;
    case EVENT_PROCESS_PARAM:
        dispatchProcessParam();
        break;
    default:
        break;
    }
}

namespace {

void storeActionUrl(const QString &url)
{
    StartParam *param = CPlatformConfig::instance().GetStartParam();
    param->webProtocalPending = 1;
    std::fill(std::begin(param->webProtocal), std::end(param->webProtocal), char16_t(0));
    const int units = std::min<int>(url.size(), AudioApplication::kMaxActionUrlUnits);
    std::memcpy(param->webProtocal, url.utf16(), size_t(units) * sizeof(char16_t));
}

} // namespace

void AudioApplication::dispatchProcessParam()
{
    // An event without a queued URL (a page's own action link stored it) runs what the parameters hold.
    if (!m_actionUrls.empty()) {
        storeActionUrl(m_actionUrls.front());
        m_actionUrls.pop_front();
    }
    m_wndManager->handleProcessParam();
}

void AudioApplication::postActionUrl(const QString &url)
{
    const QString stored = url.left(kMaxActionUrlUnits);
    storeActionUrl(stored);
    m_actionUrls.push_back(stored);
    QCoreApplication::postEvent(this, new QEvent(EVENT_PROCESS_PARAM));
}

bool AudioApplication::onNativeMessage(quint32 message, const QString &text)
{
    m_guardMessages.push_back({ message, text });
    // A message that arrives in a nested event loop of the one being handled waits for it.
    if (m_handlingGuardMessage)
        return false;
    m_handlingGuardMessage = true;
    while (!m_guardMessages.empty()) {
        const GuardMessage next = m_guardMessages.front();
        m_guardMessages.pop_front();
        handleNativeMessage(next);
    }
    m_handlingGuardMessage = false;
    return false;
}

void AudioApplication::handleNativeMessage(const GuardMessage &message)
{
    if (message.message == kActivateAppMessage) {
        QWidget *main = m_wndManager->mainWidget();
        if (!main)
            return;
        if (main->isVisible()) {
            activateWnd(main);
            return;
        }
        IMainWnd *opener = m_wndManager->mainWndInterface();
        if (opener && opener->open_mainwnd())
            forceForegroundWnd(main);
        return;
    }
    if (message.message == kProcessParamMessage && !message.text.isEmpty()) {
        CLogManager::Log_Main_Append(0, u"proccess param: %.1000s", message.text);
        // Only an action URL is kept: another argument of the later start carries nothing for the running
        // client and must not take the place of a URL that waits.
        if (message.text.startsWith(kActionUrlPrefix, Qt::CaseInsensitive))
            postActionUrl(message.text);
    }
}

void AudioApplication::centerOnCursorScreen(QWidget *widget)
{
    if (!widget)
        return;
    const QRect area = ScreenLookup::areaAt(QCursor::pos());
    if (area.isEmpty())
        return;
    // A window larger than the area (a small screen under the window's minimum size) keeps its title bar on it.
    widget->move(ScreenLookup::centred(widget->frameGeometry().size(), area));
}

QString AudioApplication::base64Encode(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    const int room = CBase64::EncodedSize(bytes.size());
    if (room <= 0)
        return QString();
    QByteArray encoded(room, '\0');
    CBase64::Encode(reinterpret_cast<const unsigned char *>(bytes.constData()), bytes.size(), encoded.data(), true);
    return QString::fromLatin1(encoded.constData());
}

QString AudioApplication::base64Decode(const QString &text)
{
    const QByteArray latin = text.toLatin1();
    QByteArray decoded(CBase64::DecodedSize(latin.constData()) + 1, '\0');
    const int written = CBase64::Decode(latin.constData(), reinterpret_cast<unsigned char *>(decoded.data()));
    return QString::fromUtf8(decoded.constData(), written);
}

bool AudioApplication::setClipboardText(const QString &text, QWidget *)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return false;
    clipboard->setText(text);
    return clipboard->text() == text;
}

QString AudioApplication::getCookieParam()
{
    ZelAudioClientApp *client = getClientApp();
    if (!client)
        return QString();
    UserRecord record = OwnUser::read(client);
    const NoticeReader reader(&record, int(sizeof record));
    const uint32_t length
        = std::min<uint32_t>(reader.value<uint32_t>(UserRecord::kCookieLengthOffset), uint32_t(UserRecord::kCookieMax));
    if (length == 0)
        return QString();
    const QByteArray cookie = reader.bytes(UserRecord::kCookieOffset, int(length));
    QByteArray encoded(CBase64::EncodedSize(cookie.size()), '\0');
    CBase64::Encode(reinterpret_cast<const unsigned char *>(cookie.constData()), cookie.size(), encoded.data(), true);
    encoded.truncate(int(std::strlen(encoded.constData())));
    const QString result = QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(encoded)));
    // The cookie does not linger in freed memory.
    std::memset(&record, 0, sizeof record);
    encoded.fill('\0');
    return result;
}

bool AudioApplication::isOwnWebAddress(const QString &url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    const QString host = parsed.host().toLower();
    if (host.isEmpty())
        return false;
    return host == hostOf(GetString(QStringLiteral("IDS_INTERNAL_ADDRESS")))
        || host == hostOf(GetString(QStringLiteral("IDS_OUTSIDE_ADDRESS")));
}

QString AudioApplication::appendUserParams(const QString &url)
{
    ZelAudioClientApp *client = getClientApp();
    if (!client || !isOwnWebAddress(url))
        return url;
    const uint64_t userId = OwnUser::id(client);
    return url + QStringLiteral("&uid=") + QString::number(userId) + QStringLiteral("&cookie=") + getCookieParam();
}
