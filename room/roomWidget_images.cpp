// The room's image list "room": every picture the room's trees address by index, and the role badge index
// of an identity.
#include "room/roomWidget.h"

#include "zelui/ZelImageList.h"

#include <QRect>

namespace {

// Corners as left, top, right, bottom, inclusive.
QRect corners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

const QRect kWhole(corners(0, 0, -1, -1));

} // namespace

void roomWidget::fillRoomImageList(ZelImageList *list, const QString &folder)
{
    if (!list)
        return;
    auto add = [list, &folder](const char *file, const QString &name, const QRect &source = kWhole,
                   const QRect &second = kWhole,
                   int count = 1) { list->AddImage(folder + QLatin1String(file), name, source, second, count); };

    // Role badges, 0 to 13: the identity's pair, the man's picture first.
    static const char *const roleFiles[14][2] = { { "role.01", "\\role\\1_01.png" }, { "role.02", "\\role\\1_02.png" },
        { "role.03", "\\role\\1_03.png" }, { "role.04", "\\role\\1_04.png" }, { "role.05", "\\role\\1_05.png" },
        { "role.06", "\\role\\1_06.png" }, { "role.07", "\\role\\1_07.png" }, { "role.08", "\\role\\1_08.png" },
        { "role.09", "\\role\\1_09.png" }, { "role.10", "\\role\\1_10.png" }, { "role.09", "\\role\\1_13.png" },
        { "role.10", "\\role\\1_14.png" }, { "role.09", "\\role\\1_19.png" }, { "role.10", "\\role\\1_20.png" } };
    for (const auto &role : roleFiles)
        add(role[1], QLatin1String(role[0]));

    // Group states, 14 to 32: 16 x 16 tiles from x 16 on.
    static const char *const groupStates[19]
        = { "exp.none", "exp.unexpand", "exp.unexpand.in", "exp.expand", "exp.expand.in", "exp.lock", "exp.lock.in",
              "exp.vedio", "exp.vedio.in", "exp.vediolock", "exp.vediolock.in", "exp.play", "exp.play.in",
              "exp.playlock", "exp.playlock.in", "exp.dark", "exp.dark.in", "exp.darklock", "exp.darklock.in" };
    for (int k = 0; k < 19; ++k)
        add("\\room\\room_group.png", QLatin1String(groupStates[k]), corners(16 + 16 * k, 0, 31 + 16 * k, 15));

    // Microphone states, 33 to 35: none is a one-pixel cut that draws nothing to speak of.
    add("\\room\\mic_state.png", QStringLiteral("voice.none"), corners(16, 0, 16, 0));
    add("\\room\\mic_state.png", QStringLiteral("voice.on"), corners(0, 0, 15, 15));
    add("\\room\\mic_state.png", QStringLiteral("voice.disable"), corners(16, 0, 31, 15));

    // Level backgrounds, 36 to 40: stretched between the second rectangle's columns, keeping the round ends.
    add("\\role\\level_02.png", QStringLiteral("levbk.lightgreen"), kWhole, corners(17, 5, 47, 5), 3);
    add("\\role\\level_04.png", QStringLiteral("levbk.darkgreen"), kWhole, corners(17, 3, 47, 3), 3);
    add("\\role\\level_06.png", QStringLiteral("levbk.puper"), kWhole, corners(17, 3, 47, 5), 3);
    add("\\role\\level_08.png", QStringLiteral("levbk.orange"), kWhole, corners(17, 3, 47, 5), 3);
    add("\\role\\level_10.png", QStringLiteral("levbk.yellow"), kWhole, corners(17, 3, 47, 5), 3);

    // Level digits, 41 to 90: five sets of 0 to 9, 8 x 9 each.
    static const char *const digitSets[5][2] = { { "\\role\\L1Nums.png", "lg." }, { "\\role\\L2Nums.png", "g." },
        { "\\role\\L3Nums.png", "pp." }, { "\\role\\L4Nums.png", "orange." }, { "\\role\\L5Nums.png", "yellow." } };
    for (const auto &set : digitSets) {
        for (int d = 0; d < 10; ++d)
            add(set[0], QLatin1String(set[1]) + QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0')),
                corners(8 * d, 0, 8 * d + 7, 8));
    }

    add("\\room\\back_normal.png", QStringLiteral("back.1"));
    add("\\room\\back_hover.png", QStringLiteral("back.2"));
    add("\\room\\back_down.png", QStringLiteral("back.3"));
    // A resource picture, not of the folder.
    list->AddImage(QStringLiteral(":/client/chipined.png"), QStringLiteral("add.pix"), kWhole, kWhole, 1);
}

int roomWidget::bandIndex(uint32_t identity, bool gender)
{
    int index = 12;
    switch (identity) {
    case 128:
        index = 0;
        break;
    case 16:
        index = 2;
        break;
    case 8:
        index = 4;
        break;
    case 6:
        index = 6;
        break;
    case 4:
        index = 8;
        break;
    case 1:
        index = 10;
        break;
    default:
        break;
    }
    return gender ? index : index + 1;
}
