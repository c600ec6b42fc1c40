// The shared chat font: what a chat page reads and changes of it, and the lock a group puts on guests.
#include "chat/chatLogic.h"

#include "engine/include/GroupChatRules.h"
#include "engine/include/GroupRecord.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/UserRoomInfo.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"

#include <QVariantMap>

#include <cstring>

namespace {

// Works on the single ChatFont that chatFont() returns, so a change made through one page shows in
// the others when they next ask. load_font_info fills it from the engine, and set_font_info
// changes one property and hands the font back. The lock is worked out anew at each call: while it
// holds, changes are dropped and the getters answer with defaults, but the stored font is kept and
// shows again afterwards.
constexpr int32_t kBoldWeight = 700;

} // namespace

chatLogic::ChatFont &chatLogic::chatFont()
{
    static ChatFont font {};
    return font;
}

bool chatLogic::is_font_locked()
{
    UserRecord me;
    UserRoomInfo mine;
    GroupRecord group;
    ChatSendRules::readMine(m_groupId, &me, &mine, &group);
    // The flag's position is the start of the rules block in the group record plus the flag's
    // offset inside that block.
    const uint32_t special
        = NoticeReader(&group, int(sizeof group))
              .value<uint32_t>(GroupRecord::kChatRulesOffset + GroupChatRules::kGuestSpecialFontOffset);
    const uint32_t identity = NoticeReader(&mine, int(sizeof mine)).value<uint32_t>(UserRoomInfo::kIdentityOffset);
    return special != 0 && identity == 0;
}

void chatLogic::set_font_info(uint type, uint value)
{
    if (is_font_locked())
        return;
    ChatFont &font = chatFont();
    switch (type) {
    case 0:
        // The page's value is 3 below the height: 9 is stored as 12. get_font_info returns the
        // height, not this value.
        font.font.height = int32_t(value) + 3;
        break;
    case 1:
        font.colorIndex = int32_t(value);
        break;
    case 2:
        // Stored as exactly 700 for any nonzero value, because the getters recognise bold by
        // equality.
        font.font.weight = value != 0 ? kBoldWeight : 0;
        break;
    case 3:
        font.font.italic = uint8_t(value);
        break;
    case 4:
        font.font.underline = uint8_t(value);
        break;
    default:
        break;
    }
    if (ZelAudioClientApp *engine = clientApp())
        engine->setChatFont(font.font, font.colorIndex);
}

QVariant chatLogic::get_font_style()
{
    if (is_font_locked())
        return 0u;
    const ChatFont &font = chatFont();
    // One bit for each style: bold with underline gives 1 + 4 = 5.
    uint style = 0;
    if (font.font.weight == kBoldWeight)
        style |= 1;
    if (font.font.italic != 0)
        style |= 2;
    if (font.font.underline != 0)
        style |= 4;
    return style;
}

QVariant chatLogic::get_font_info()
{
    QVariantMap info;
    const bool locked = is_font_locked();
    const ChatFont &font = chatFont();
    info.insert(QStringLiteral("fontSize"), locked ? 12 : int(font.font.height));
    info.insert(QStringLiteral("fontColor"), locked ? 0u : uint(font.colorIndex));
    info.insert(QStringLiteral("fontBold"), !locked && font.font.weight == kBoldWeight);
    info.insert(QStringLiteral("fontItalic"), !locked && font.font.italic != 0);
    info.insert(QStringLiteral("fontUnderline"), !locked && font.font.underline != 0);
    info.insert(QStringLiteral("forbidAlter"), locked);
    return info;
}

void chatLogic::load_font_info()
{
    ChatFont &font = chatFont();
    if (ZelAudioClientApp *engine = clientApp())
        engine->getChatFont(&font.font, &font.colorIndex);
    // Set after the engine's read, so the bundle's name wins. The copy brings no terminator: the
    // cleared array supplies it, which for a name of 31 units needs a 32nd.
    const QString face = GetString(QStringLiteral("IDS_FONT")).left(31);
    std::memset(font.font.faceName, 0, sizeof font.font.faceName);
    std::memcpy(font.font.faceName, face.utf16(), size_t(face.size()) * sizeof(char16_t));
}
