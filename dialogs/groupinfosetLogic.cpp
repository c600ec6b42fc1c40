#include "dialogs/groupinfosetLogic.h"

#include "app/AudioApplication.h"
#include "dialogs/DialogSupport.h"
#include "dialogs/GroupPageFields.h"
#include "dialogs/ZonePageActions.h"
#include "engine/include/ByteWriter.h"
#include "engine/include/GroupChatRules.h"
#include "engine/include/NoticeCodes.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/CZoneRecord.h"
#include "framework/GetString.h"
#include "framework/OwnUser.h"
#include "framework/TextCuts.h"

#include <QVariantMap>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

const char kWindowName[] = "groupinfosetWidget";
// The engine takes names of up to 1023 units; the word filter sees 511, so the name stops there.
constexpr int kGroupNameUnits = 511;
// A password of at most 127 units in a 128-unit buffer.
constexpr int kPasswordUnits = 127;

} // namespace

groupinfosetLogic::groupinfosetLogic(
    uint32_t zoneId, uint64_t groupId, uint64_t ownUserId, QWidget *owner, QObject *parent)
    : basic_logic(parent)
    , m_zoneId(zoneId)
    , m_groupId(groupId)
    , m_ownUserId(ownUserId)
    , m_owner(owner)
    , m_webLogin(*this)
{
    dialogs::showWaitOnPage(m_wait, *this);
}

QVariant groupinfosetLogic::get_child_room_info()
{
    return GroupPageFields(m_zoneId, m_groupId).pageMap(true);
}

void groupinfosetLogic::btn_ok_click(uint needUpdate)
{
    if (needUpdate == 1)
        apply(true);
    else
        dialogs::closeRegisteredWnd(QString::fromLatin1(kWindowName));
}

void groupinfosetLogic::btn_close_click()
{
    dialogs::closeRegisteredWnd(QString::fromLatin1(kWindowName));
}

void groupinfosetLogic::btn_apply_click()
{
    apply(false);
}

const char *groupinfosetLogic::refusal(const QVariantMap &page, const GroupPageFields &group)
{
    // The page's numbers go into the group's 32-bit fields: one that does not fit is refused, never wrapped. A
    // field that holds no number (letters, or a mic time left empty) comes as an empty text and is refused the
    // same way, with the text that asks for a whole number.
    struct Field
    {
        const char *key;
        double lowest;
        double highest;
        const char *refusal;
    };
    static const Field unsignedFields[] = { { "max_player", 0, 4294967295.0, "GROUP_USER_LIMIT_RANGE" },
        { "default_mictime", 0, 4294967295.0, "GROUP_MIC_TIME_RANGE" } };
    const auto fits = [&page](const char *key, double lowest, double highest) {
        const QVariant value = page.value(QString::fromLatin1(key));
        if (!value.isValid())
            return true;
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        return isNumber && std::isfinite(number) && std::floor(number) == number && number >= lowest
            && number <= highest;
    };
    for (const Field &field : unsignedFields) {
        if (!fits(field.key, field.lowest, field.highest))
            return field.refusal;
    }
    for (const GroupPageFields::Rule &rule : GroupPageFields::kRules) {
        if (!fits(rule.key, -2147483648.0, 2147483647.0))
            return "GROUP_RULE_NUMBER_RANGE";
    }
    if (page.value(QStringLiteral("default_mictime")).toLongLong() < kMinMicTime)
        return "DEFAULT_MICSEQ_MINSECS";
    // The main group's name is the room's and is not sent from here.
    if (!group.isMainGroup()) {
        if (const char *nameRefused = GroupPageFields::nameRefusal(page.value(QStringLiteral("groupname")).toString()))
            return nameRefused;
    }
    // Switching a password on without one would leave the group open while the page shows it locked.
    const bool passwordWanted = page.value(QStringLiteral("b_set_password")).toLongLong() == 1;
    if (passwordWanted && page.value(QStringLiteral("set_password_content")).toString().isEmpty()
        && (group.flags() & GroupRecord::kFlagPassword) == 0)
        return "IDS_GROUP_PASSWORD_EMPTY";
    return nullptr;
}

void groupinfosetLogic::apply(bool thenClose)
{
    // A press while the last save's answers are awaited sends nothing twice.
    if (m_wait.isWaiting())
        return;
    // Refused input stays in the dialog with the reason, so the user can mend it.
    dialogs::askPage(*this, QStringLiteral("send_group_info()"), [this, thenClose](const QVariantMap &page) {
        if (!m_wait.begin())
            return;
        const bool checked = applyFields(page);
        m_wait.end(
            [thenClose, checked](int32_t result) {
                if (checked)
                    dialogs::finishSave(QString::fromLatin1(kWindowName), result, thenClose);
            },
            [thenClose](int32_t result) { dialogs::finishLate(QString::fromLatin1(kWindowName), result, thenClose); });
    });
}

void groupinfosetLogic::onServerMsg(uint code, DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    // Each property and the chat rules are answered on their own: the group's change, naming what changed, when
    // taken; the operate answer naming the group, and nothing of what was refused, when refused. A change of
    // something this dialog did not send is another operator's, not an answer.
    if (code == C_GROUP_MODIFY_NOTIFY && notice.length() >= GroupModifyNotice::kMinLength
        && notice.value<uint64_t>(GroupModifyNotice::kGroupIdOffset) == m_groupId) {
        const uint32_t items
            = GroupModifyNotice::itemsWithin(notice.value<uint32_t>(GroupModifyNotice::kCountOffset), notice.length());
        for (uint32_t i = 0; i < items; ++i) {
            const int item = GroupModifyNotice::itemOffset(i);
            m_wait.answer(notice.result(), notice.value<uint32_t>(item + GroupModifyNotice::kPropertyOffset));
        }
    } else if (code == C_OPERATE_MSG && notice.result() != 0
        && notice.value<uint32_t>(OperateAnswer::kZoneIdOffset) == m_zoneId
        && notice.value<uint64_t>(OperateAnswer::kGroupIdOffset) == m_groupId
        && notice.value<uint64_t>(OperateAnswer::kTargetIdOffset) == 0) {
        m_wait.answer(notice.result());
    }
}

bool groupinfosetLogic::applyFields(const QVariantMap &page)
{
    if (page.isEmpty())
        return true;
    const GroupPageFields group(m_zoneId, m_groupId);
    // Everything is checked before anything is sent: a refused page leaves the group as it was.
    if (const char *refused = refusal(page, group)) {
        dialogs::showFailureBox(m_owner, GetString(QLatin1String(refused)));
        return false;
    }
    auto number = [&page](const char *key) { return page.value(QString::fromLatin1(key)).toLongLong(); };
    const qlonglong micTime = number("default_mictime");
    const uint32_t flags = group.flags();
    const bool passwordWanted = number("b_set_password") == 1;
    const QString password = page.value(QStringLiteral("set_password_content")).toString();

    // The main group's name is the room's: it is changed in the room settings, never here.
    const QString name = page.value(QStringLiteral("groupname")).toString();
    if (!group.isMainGroup() && name != group.name())
        sendText(kName, filteredText(name, kGroupNameUnits));

    if (uint32_t(micTime) != group.micTime())
        sendNumber(kMicTime, int32_t(uint32_t(micTime)));

    const bool limitWanted = number("use_max_player") == 1;
    if (((flags & GroupRecord::kFlagUserLimit) != 0) != limitWanted)
        sendFlag(limitWanted, GroupRecord::kFlagUserLimit);
    const uint32_t maxPlayer = uint32_t(number("max_player"));
    if (maxPlayer != group.userLimit())
        sendNumber(kUserLimit, int32_t(maxPlayer));

    const bool membersWanted = number("open_to_member") == 1;
    if (((flags & GroupRecord::kFlagMembersOnly) != 0) != membersWanted)
        sendFlag(membersWanted, GroupRecord::kFlagMembersOnly);

    const bool passwordGiven = passwordWanted && !password.isEmpty();
    if (((flags & GroupRecord::kFlagPassword) != 0) != passwordWanted) {
        if (passwordGiven) {
            sendFlag(true, GroupRecord::kFlagPassword);
            sendText(kPassword, ByteWriter::cutUnits(password, kPasswordUnits));
        } else {
            sendFlag(false, GroupRecord::kFlagPassword);
        }
    } else if (passwordGiven) {
        sendText(kPassword, ByteWriter::cutUnits(password, kPasswordUnits));
    }

    GroupChatRules rules;
    std::memcpy(rules.bytes, group.record().bytes + GroupRecord::kChatRulesOffset, sizeof rules.bytes);
    bool changed = false;
    bool switchOn = false;
    for (const GroupPageFields::Rule &rule : GroupPageFields::kRules) {
        const int32_t value = int32_t(number(rule.key));
        const bool counts = !rule.followsSwitch || switchOn;
        switchOn = value != 0;
        if (!counts || value == group.rule(rule))
            continue;
        qToLittleEndian<qint32>(value, rules.bytes + rule.offset);
        changed = true;
    }
    if (changed) {
        ZelAudioClientApp *engine = clientApp();
        m_wait.sent(engine && engine->setGroupSettings(m_zoneId, m_groupId, m_ownUserId, &rules), kChatRules);
    }
    return true;
}

QString groupinfosetLogic::get_webaddress()
{
    return ZonePageActions::webAddress();
}

void groupinfosetLogic::autologin_mgrreq(QString rawurl)
{
    m_webLogin.request(WebAutoLogin::kManagerPage, rawurl);
}

void groupinfosetLogic::autologin_darklistreq(QString rawurl)
{
    m_webLogin.request(WebAutoLogin::kDarkListPage, rawurl);
}

QVariant groupinfosetLogic::get_room_info()
{
    CZoneRecord zone;
    zone.fetch(clientApp(), m_zoneId);
    QVariantMap map;
    map.insert(QStringLiteral("zoneid"), QString::number(zone.zoneId()));
    map.insert(QStringLiteral("groupid"), QString::number(m_groupId));
    return map;
}

QString groupinfosetLogic::on_cookie_mgrsetting()
{
    AudioApplication *app = AudioApplication::instance();
    return app ? app->getCookieParam() : QString();
}

QString groupinfosetLogic::get_automgr()
{
    return m_webLogin.mgrUrl();
}

QVariant groupinfosetLogic::get_user_id()
{
    return QVariant::fromValue<qulonglong>(OwnUser::id(clientApp()));
}

void groupinfosetLogic::sendProperty(uint32_t property, const void *value, int32_t length)
{
    ZelAudioClientApp *engine = clientApp();
    m_wait.sent(
        engine && engine->setGroupProperty(m_zoneId, m_groupId, m_ownUserId, property, value, length), property);
}

void groupinfosetLogic::sendFlag(bool on, uint32_t flag)
{
    sendNumber(on ? kSetFlag : kClearFlag, int32_t(flag));
}

void groupinfosetLogic::sendNumber(uint32_t property, int32_t value)
{
    uint8_t bytes[4];
    qToLittleEndian<qint32>(value, bytes);
    sendProperty(property, bytes, int32_t(sizeof bytes));
}

void groupinfosetLogic::sendText(uint32_t property, const QString &text)
{
    // A zeroed buffer of 1024 units keeps the text's NUL; the length counts the text's units.
    std::array<char16_t, 1024> buffer {};
    std::copy(text.utf16(), text.utf16() + qMin(text.size(), int(buffer.size()) - 1), buffer.begin());
    sendProperty(property, buffer.data(), int32_t(qMin(text.size(), int(buffer.size()) - 1)));
}
