// The chat panel's sending: its colours, its link test and its messages through the chat rules.
#include "chat/chatLogic.h"

#include "chat/ChatSendRules.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/RecordReads.h"
#include "engine/include/UserRoomInfo.h"
#include "framework/AppAccess.h"
#include "framework/GetString.h"
#include "zelui/ColourText.h"

namespace {

// Passes the page's properties and text to ChatSendRules::send and reports the outcome;
// send_default_msg builds the properties from the shared font and takes the same path. The colour
// helpers convert between "#RRGGBB" text, a palette index and a number with red in the low byte.
constexpr const char *kInfoColour = "#6d9495";

} // namespace

// Fonts and messages carry a colour as its position here, so reordering would recolour them. The
// entries are upper case to match colorref_to_rgb.
const char *const chatLogic::kPalette[chatLogic::kPaletteSize]
    = { "#425354", "#DE5B21", "#F9A80B", "#F41D0C", "#FF0099", "#CB0CF4", "#0065FE", "#017F9F", "#09970C" };

uint32_t chatLogic::rgb_to_colorref(const QString &rgb)
{
    ColourText colour;
    if (!ColourText::read(rgb, &colour))
        return 0;
    // "#DE5B21" gives 222 + 91 * 256 + 33 * 65536 = 0x215BDE.
    return uint32_t(colour.red) + uint32_t(colour.green) * 256 + uint32_t(colour.blue) * 65536;
}

uint32_t chatLogic::palette_color(uint32_t index)
{
    return index < uint32_t(kPaletteSize) ? rgb_to_colorref(QLatin1String(kPalette[index])) : 0;
}

int chatLogic::color_index(const QString &rgb)
{
    for (int i = 0; i < kPaletteSize; ++i) {
        // "#de5b21" matches nothing and gives 0, the same answer as the first entry.
        if (rgb == QLatin1String(kPalette[i]))
            return i;
    }
    return 0;
}

QString chatLogic::colorref_to_rgb(uint32_t colour)
{
    return QStringLiteral("#%1%2%3")
        .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

int chatLogic::has_jump_link(const QString &body)
{
    // Both spellings are tried, each with plain quotes and with quotes escaped as in JSON.
    for (const QLatin1String target : { QLatin1String("herf=\"ghop\""), QLatin1String("href=\"ghop\""),
             QLatin1String("herf=\\\"ghop\\\""), QLatin1String("href=\\\"ghop\\\"") }) {
        if (body.contains(target))
            return 1;
    }
    return 0;
}

bool chatLogic::user_has_flag(uint64_t uid, uint32_t mask)
{
    UserRoomInfo user;
    if (!readRoomUser(clientApp(), uid, &user))
        return false;
    // One shared bit is enough: rights 4 pass mask 6, while mask 0 never passes.
    return (NoticeReader(&user, int(sizeof user)).value<uint32_t>(UserRoomInfo::kRightsOffset) & mask) != 0;
}

void chatLogic::refuse(const QString &text)
{
    emit Chat_AppendText(text, 1, QLatin1String(kInfoColour));
}

bool chatLogic::send_msg(QString propery, QString content)
{
    QString refusal;
    const ChatSendRules::Outcome outcome = ChatSendRules::send(
        propery, content, ChatSendRules::panelOptions(), m_zoneId, m_groupId, m_sendState, &refusal);
    // Any outcome other than Sent or Refused returns false without a tip.
    if (outcome == ChatSendRules::Outcome::Refused)
        refuse(refusal);
    return outcome == ChatSendRules::Outcome::Sent;
}

void chatLogic::send_default_msg(QString content)
{
    const ChatFont &font = chatFont();
    const QString props = QStringLiteral("{\"fontsize\":%1,\"fontstyle\":%2,\"fontcolor\":%3,\"msgtype\":0}")
                              .arg(font.font.height)
                              .arg(get_font_style().toUInt())
                              .arg(uint32_t(font.colorIndex));
    send_msg(props, content);
}
