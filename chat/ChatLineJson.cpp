/*
 * Builds chat lines as JSON objects and turns them into percent-encoded text. recordFields returns
 * a plain object, so a caller can still insert keys before passing it to encoded. tip fills its
 * own three keys and ends in encoded itself. Nothing is kept between calls.
 */
#include "chat/ChatLineJson.h"

#include "engine/include/ChatMsgInfoEx.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/VoRstrctObj.h"
#include "framework/TextCuts.h"

#include <QJsonDocument>
#include <QUrl>

QJsonObject ChatLineJson::recordFields(const NoticeReader &fields)
{
    QJsonObject json;
    json.insert(
        QStringLiteral("sendusername"), fields.text16(ChatMsgInfoEx::kSendUserNameOffset, ChatMsgInfoEx::kNameUnits));
    // JSON numbers are doubles here, so an id stays exact only up to 2^53 (9007199254740992);
    // larger ones may be rounded.
    json.insert(QStringLiteral("senduserid"), double(fields.value<uint64_t>(ChatMsgInfoEx::kSendUserIdOffset)));
    json.insert(
        QStringLiteral("recvusername"), fields.text16(ChatMsgInfoEx::kRecvUserNameOffset, ChatMsgInfoEx::kNameUnits));
    json.insert(QStringLiteral("recvuserid"), double(fields.value<uint64_t>(ChatMsgInfoEx::kRecvUserIdOffset)));
    json.insert(QStringLiteral("fontsize"), fields.value<int32_t>(ChatMsgInfoEx::kFontSizeOffset));
    json.insert(
        QStringLiteral("fontname"), fields.text16(ChatMsgInfoEx::kFontNameOffset, ChatMsgInfoEx::kFontNameUnits));
    json.insert(QStringLiteral("fontstyle"), fields.value<int32_t>(ChatMsgInfoEx::kFontStyleOffset));
    json.insert(QStringLiteral("msgtype"), fields.value<int32_t>(ChatMsgInfoEx::kMsgTypeOffset));
    return json;
}

QString ChatLineJson::encoded(const QJsonObject &line)
{
    const QByteArray compact = QJsonDocument(line).toJson(QJsonDocument::Compact);
    // toPercentEncoding yields plain ASCII, so fromLatin1 loses nothing: an opening brace becomes
    // %7B, and é its two UTF-8 bytes, %C3%A9.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(compact)));
}

QString ChatLineJson::tip(const QString &text, quint32 iconIndex, const QString &colour)
{
    QJsonObject line;
    // qint64 holds the whole quint32 range; as an int, 4294967295 would become -1.
    line.insert(QStringLiteral("iconindex"), qint64(iconIndex));
    line.insert(QStringLiteral("rgbvalue"), colour);
    // The word filter's buffer holds 511 units and the NUL.
    line.insert(QStringLiteral("content"), filteredText(text, kFilterTextUnits - 1));
    return encoded(line);
}
