#include "dialogs/zoneinfosetLogic.h"

#include "app/AudioApplication.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/ZonePageActions.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/GateResultCodes.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/TextCuts.h"
#include "framework/gateResultText.h"
#include "framework/wndManager.h"

#include <QVariantMap>

#include <string>

namespace {

const char kName[] = "zoneinfosetWidget";
// The engine's fields: name and card format 128 units, welcome text 256, each with its NUL.
constexpr int kNameUnits = 127;
constexpr int kCardFormatUnits = 127;
constexpr int kWelcomeUnits = 255;

} // namespace

zoneinfosetLogic::zoneinfosetLogic(uint32_t zoneId, QObject *parent)
    : basic_logic(parent)
    , m_zoneId(zoneId)
    , m_webLogin(*this)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

QVariant zoneinfosetLogic::get_user_id()
{
    return QVariant::fromValue<qulonglong>(OwnUser::id(clientApp()));
}

QVariant zoneinfosetLogic::get_room_info()
{
    return ZonePageActions::roomMap(m_zoneId, true, *this);
}

void zoneinfosetLogic::collect_room()
{
    ZonePageActions::collect(m_zoneId, true);
}

void zoneinfosetLogic::uncollect_room()
{
    ZonePageActions::collect(m_zoneId, false);
}

QVariant zoneinfosetLogic::is_collected_room()
{
    return ZonePageActions::isCollected(m_zoneId);
}

void zoneinfosetLogic::get_airplane_address()
{
    ZonePageActions::copyTicket(m_zoneId, m_ticketNumber);
}

void zoneinfosetLogic::btn_alter_roomimg()
{ }

void zoneinfosetLogic::btn_ok_click(uint needUpdate)
{
    if (needUpdate == 1)
        applyPage(true);
    else
        dialogs::closeRegisteredWnd(QString::fromLatin1(kName));
}

void zoneinfosetLogic::btn_cancel_click()
{
    dialogs::closeRegisteredWnd(QString::fromLatin1(kName));
}

void zoneinfosetLogic::btn_apply_click()
{
    applyPage(false);
}

void zoneinfosetLogic::applyPage(bool thenClose)
{
    // A press while the last change's answer is awaited sends nothing twice.
    if (m_wait.isWaiting())
        return;
    showLoading(true);
    dialogs::askPage(*this, QStringLiteral("send_room_info()"), [this, thenClose](const QVariantMap &page) {
        if (!m_wait.begin())
            return;
        const bool checked = applyFields(page);
        m_wait.end(
            [this, thenClose, checked](int32_t result) {
                if (!checked)
                    return;
                showLoading(false);
                // A lost answer is told as such; every refusal, answered or not taken, with the room's own text.
                wndManager *windows = registry();
                if (result != 0)
                    dialogs::showFailureBox(windows ? windows->getWnd(QString::fromLatin1(kName)) : nullptr,
                        result == TIME_OUT ? gateResultText(result)
                                           : GetString(QStringLiteral("CHG_ROOM_DATA_FAILURE")));
                else if (thenClose)
                    dialogs::closeRegisteredWnd(QString::fromLatin1(kName));
            },
            [this, thenClose](int32_t result) {
                showLoading(false);
                dialogs::finishLate(QString::fromLatin1(kName), result, thenClose);
            });
    });
}

bool zoneinfosetLogic::applyFields(const QVariantMap &page)
{
    // Nothing to send: the wait ends at once, and with it the loading state.
    if (page.isEmpty())
        return true;
    const uint32_t pageMode = page.value(QStringLiteral("roommode")).toUInt();
    const QString pageName = page.value(QStringLiteral("zonename")).toString();
    const QString pageCard = page.value(QStringLiteral("cardformat")).toString();
    const QString pageWelcome = page.value(QStringLiteral("zonewelcome")).toString();

    ZelAudioClientApp *engine = clientApp();
    CZoneRecord zone;
    zone.fetch(engine, m_zoneId);
    QString name = zone.name();
    QString card = zone.cardFormat();
    uint32_t mode = zone.mode();
    QString welcome = zone.welcome();
    // The default welcome text stands in for an empty one on the page; it is never saved.
    const bool welcomeChanged
        = pageWelcome != GetString(QStringLiteral("IDS_DEFAULT_JIEDAI")) && pageWelcome != welcome;
    // A room without a name, or a welcome text longer than the room keeps, is refused here before anything is
    // sent, with what was typed kept in the dialog.
    const char *refusal = nullptr;
    if (pageName != name && pageName.trimmed().isEmpty())
        refusal = "ROOM_NAME_EMPTY";
    else if (welcomeChanged && pageWelcome.size() > kWelcomeUnits)
        refusal = "ROOM_WELCOME_TOO_LONG";
    if (refusal) {
        showLoading(false);
        wndManager *windows = registry();
        dialogs::showFailureBox(
            windows ? windows->getWnd(QString::fromLatin1(kName)) : nullptr, GetString(QLatin1String(refusal)));
        return false;
    }
    uint32_t mask = 0;
    if (pageName != name) {
        name = filteredText(pageName, kNameUnits);
        mask |= 1;
    }
    if (pageCard != card) {
        card = ByteWriter::cutUnits(pageCard, kCardFormatUnits);
        mask |= 2;
    }
    if (pageMode != mode) {
        mode = pageMode;
        mask |= 4;
    }
    if (welcomeChanged) {
        welcome = filteredText(pageWelcome, kWelcomeUnits);
        mask |= 8;
    }
    if (mask == 0)
        return true;
    const std::u16string nameText = name.toStdU16String();
    const std::u16string cardText = card.toStdU16String();
    const std::u16string welcomeText = welcome.toStdU16String();
    // The answer 1019, naming the zone when taken, ends the loading state; a request that never left ends it at
    // once, through the wait.
    const bool taken = engine
        && engine->setZoneInfo(m_zoneId, mask, 0, nameText.c_str(), cardText.c_str(), mode, welcomeText.c_str());
    m_wait.sent(taken, m_zoneId);
    return true;
}

void zoneinfosetLogic::btn_alter_image_click()
{
    if (wndManager *windows = registry())
        windows->showChangeimgWnd(1, m_zoneId, 0);
}

QVariant zoneinfosetLogic::base64encode_string(QString zonename)
{
    return AudioApplication::base64Encode(zonename);
}

QString zoneinfosetLogic::get_automgr()
{
    return m_webLogin.mgrUrl();
}

QString zoneinfosetLogic::get_darkmgr()
{
    return m_webLogin.darkUrl();
}

void zoneinfosetLogic::autologin_mgrreq(QString rawurl)
{
    m_webLogin.request(WebAutoLogin::kManagerPage, rawurl);
}

void zoneinfosetLogic::autologin_darklistreq(QString rawurl)
{
    m_webLogin.request(WebAutoLogin::kDarkListPage, rawurl);
}

QString zoneinfosetLogic::get_webaddress()
{
    return ZonePageActions::webAddress();
}

QString zoneinfosetLogic::on_cookie_mgrsetting()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getCookieParam() : QString();
}

void zoneinfosetLogic::showLoading(bool on)
{
    dialogs::evalPage(
        *this, dialogs::scriptCall(QStringLiteral("on_show_loading"), on ? QStringLiteral("1") : QStringLiteral("0")));
}
