// The room view's own chat lines and the gifts it sends.
#include "room/roomWidget.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/VoRstrctObj.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/GetString.h"
#include "live/vedioStageWidget.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <array>

namespace {

// The longest text of a chat line, with its NUL the word filter's buffer.
constexpr int kLineMaxUnits = kFilterTextUnits - 1;

// The text as the word filter leaves it; without a filter, the text cut to its bound.
QString filtered(const QString &text)
{
    const QString cut = text.left(kLineMaxUnits);
    AudioApplication *app = AudioApplication::instance();
    VoRstrctObj *filter = app ? app->getRstrctObj() : nullptr;
    if (!filter)
        return cut;
    std::array<char16_t, kLineMaxUnits + 1> buffer {};
    std::copy(cut.utf16(), cut.utf16() + cut.size(), buffer.begin());
    filter->filterText(buffer.data());
    buffer.back() = 0;
    return QString::fromUtf16(buffer.data());
}

} // namespace

void roomWidget::Chat_AppendText(QString wstrText, quint32 iconindex, QString rgb)
{
    QJsonObject line;
    line.insert(QStringLiteral("iconindex"), qint64(iconindex));
    line.insert(QStringLiteral("rgbvalue"), rgb);
    line.insert(QStringLiteral("content"), filtered(wstrText));
    const QByteArray json = QJsonDocument(line).toJson(QJsonDocument::Compact);
    show_room_msg(1, QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(json))));
}

void roomWidget::Chat_AppendText(QString wstrText, quint32 iconindex)
{
    Chat_AppendText(wstrText, iconindex, QLatin1String(kInfoColour));
}

void roomWidget::show_room_msg(uint type, QString content)
{
    switch (m_roomLogic.get_appmode()) {
    case 2:
        m_videoChat.on_recv_msg(type, content);
        break;
    case 6:
        m_ui.stage_vedio->recv_msg(type, content);
        break;
    default:
        m_roomChat.on_recv_msg(type, content);
        break;
    }
}

uint roomWidget::send_gift(qulonglong gift_id, qulonglong gift_num)
{
    CLogManager::Log_Main_Append(0, u"send_gift=(id=%I64d, num=%I64d).", gift_id, gift_num);
    const auto refuse = [this](const char *key, uint result) {
        Chat_AppendText(GetString(QLatin1String(key)), 1, QLatin1String(kWarnColour));
        return result;
    };
    if (gift_id == 0)
        return refuse("IDS_GIFT_ID_ERR", 1);
    if (gift_num == 0)
        return refuse("IDS_GIFT_NUM_ERR", 2);
    const uint64_t receiver = m_micQueue.queueAt(0);
    if (receiver == 0)
        return refuse("IDS_GIFT_NOUSER_ERR", 3);
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return uint(-1);
    return engine->sendGift(receiver, gift_id, gift_num) == 1 ? 0 : 4;
}

QString roomWidget::get_bandname(uint id)
{
    const QString name = identityName(id);
    return name.isEmpty() ? GetString(QStringLiteral("IDS_UNKNOW_IDENTITY")) : name;
}

QList<QPair<uint, QString>> roomWidget::identityChangeChoices(uint targetIdentity, uint myIdentity)
{
    struct Choice
    {
        uint id;
        const char *key;
    };
    static const Choice kChangeTo[] = { { 1, "IDS_CHANGETO_GT" }, { 4, "IDS_CHANGETO_CA1" }, { 6, "IDS_CHANGETO_MA" },
        { 8, "IDS_CHANGETO_VP" }, { 16, "IDS_CHANGETO_OW" }, { 128, "IDS_IDENTITY_SUPPER" } };
    QList<QPair<uint, QString>> choices;
    for (const Choice &choice : kChangeTo) {
        if (targetIdentity < choice.id && choice.id < myIdentity)
            choices.append({ choice.id, GetString(QLatin1String(choice.key)) });
    }
    // At most one way back down, by the target's identity alone.
    static const QMap<uint, Choice> kChangeFrom { { 1, { 50, "IDS_CHANGEFROM_GT" } },
        { 4, { 51, "IDS_CHANGE_GROUP_FROM_OW" } }, { 6, { 51, "IDS_CHANGEFROM_MA" } },
        { 8, { 51, "IDS_CHANGEFROM_VP" } }, { 16, { 56, "IDS_CHANGEFROM_OW" } } };
    const auto from = kChangeFrom.constFind(targetIdentity);
    if (from != kChangeFrom.constEnd())
        choices.append({ from->id, GetString(QLatin1String(from->key)) });
    return choices;
}

QString roomWidget::userIdText(uint64_t uid)
{
    return QString::number(uid);
}
