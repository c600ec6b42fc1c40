// The room view's microphone: the queue, mode and control notices, the mic-panel buttons and the timed
// speaker's seconds.
#include "room/roomWidget.h"

#include "engine/include/MicModeInfo.h"

#include "engine/include/GroupMicInfo.h"
#include "engine/include/NoticeLayouts.h"
#include "engine/include/NoticeReader.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/GetString.h"
#include "framework/cusWebCtrl.h"

#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <cstring>
#include <vector>

namespace {

// The mic-panel buttons, by their place in the band.
enum MicButton {
    kTakeControl = 2,
    kGiveUpControl = 3,
    kForbid = 4,
    kOpen = 5,
    kGrab = 6,
    kLeave = 7,
};

} // namespace

void roomWidget::onmsg_micqueue_notify(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull())
        return;
    // The reader clamps the length to the block, so the ids never run past the notice's data.
    const int length = notice.length();
    // A notice too short to reach the ids counts as an empty queue. The division keeps whole ids
    // only: with ids of 8 bytes, 20 bytes of them give two and the last 4 bytes are ignored.
    const int count = length >= MicQueueNotice::kIdsOffset
        ? qMin((length - MicQueueNotice::kIdsOffset) / MicQueueNotice::kIdSize, MicQueueNotice::kMaxIds)
        : 0;
    if (count > 0) {
        clearQueueView();
        std::vector<uint64_t> ids(size_t(count), 0);
        for (int i = 0; i < count; ++i)
            ids[size_t(i)] = notice.value<uint64_t>(MicQueueNotice::kIdsOffset + MicQueueNotice::kIdSize * i);
        m_micQueue.setQueue(ids.data(), uint(count));
    } else {
        m_micQueue.setQueue(nullptr, 0);
        // With nobody in the queue there is no speaker whose seconds could still run.
        clearMicTime();
    }
    // This has to come after setQueue, because the card takes its speaker from the head of the
    // stored queue.
    if (isMicCardRoom())
        followSpeakerOnCard();
}

void roomWidget::followSpeakerOnCard()
{
    const uint64_t first = m_micQueue.queueAt(0);
    // The card is told of an empty queue too, with speaker 0; only bringing it to the front needs
    // a real speaker.
    m_micCard.setSpeaker(first);
    // The card comes to the front for the first speaker the view shows, and after that only for the own user.
    if (first != 0 && (!m_micCardSelectedOnce || first == m_micQueue.myUserId()) && m_rightPaneMode != 0)
        selectMicCard();
    m_micCardSelectedOnce = true;
}

void roomWidget::selectMicCard()
{
    m_roomChat.on_set_animate(1);
    m_roomChat.on_set_dropdown_status(1);
    m_notice.reset();
    showInfoPane(0);
}

void roomWidget::onmsg_micmode_notify(DataHead *data)
{
    // The notice serves only as a signal; the mode itself is fetched from the engine's mic record
    // for the group.
    Q_UNUSED(data)
    ZelAudioClientApp *engine = clientApp();
    GroupMicInfo info;
    std::memset(&info, 0, sizeof info);
    if (engine && engine->getGroupMicInfo(&info)) {
        // The mode goes to both the queue and the room logic before the panel is updated at the
        // end: updateMicPanelForMode reads the mode from the room logic and the kind of change
        // from the queue.
        m_micQueue.setModeInfo(&info.modeInfo);
        m_roomLogic.setMicModeBytes(&info);
        if (isMicCardRoom())
            m_micCard.setMicMode(&info.modeInfo);
        const NoticeReader mode(&info.modeInfo, int(sizeof info.modeInfo));
        m_roomLogic.evalBottomJs(
            QStringLiteral("notify_mic_mode(%1)").arg(mode.value<uint8_t>(MicModeInfo::kModeOffset)));
        updateMicModeLabel();
        // The last change (2 opened, 3 forbidden) picks the mic-right line.
        showMicRightTexts(mode.value<uint32_t>(MicModeInfo::kChangeKindOffset));
        announceDivert();
    }
    // The panel follows the user's rights even when the group's mic record cannot be read.
    updateMicPanelForMode();
}

void roomWidget::onmsg_chipin_res(DataHead *data)
{
    const NoticeReader notice(data);
    // A missing or failed answer leaves button, queue and card as they were.
    if (notice.isNull() || notice.result() != 0)
        return;
    m_roomLogic.evalBottomJs(QStringLiteral("change_music_button_state(%1,%2)").arg(1).arg(1));
    m_micQueue.onChipIn();
    if (isMicCardRoom())
        m_micCard.setChipIn(true);
}

void roomWidget::onmsg_unchipin_res(DataHead *data)
{
    const NoticeReader notice(data);
    if (notice.isNull() || notice.result() != 0)
        return;
    m_roomLogic.evalBottomJs(QStringLiteral("change_popup_music_status()"));
    // The second value is the state: 0 here, 1 when onmsg_chipin_res reports success.
    m_roomLogic.evalBottomJs(QStringLiteral("change_music_button_state(%1,%2)").arg(1).arg(0));
    m_micQueue.onUnChipIn();
    if (isMicCardRoom())
        m_micCard.setChipIn(false);
}

void roomWidget::on_mic()
{
    m_micQueue.on_mic();
}

void roomWidget::off_mic()
{
    m_micQueue.off_mic();
}

void roomWidget::on_chipin()
{
    m_micQueue.on_chipin();
}

void roomWidget::on_unchipin()
{
    m_micQueue.on_unchipin();
}

void roomWidget::on_forbid()
{
    m_micQueue.on_forbid(m_roomLogic.getZoneId(), m_roomLogic.getGroupId());
}

void roomWidget::on_unforbid()
{
    m_micQueue.on_unforbid(m_roomLogic.getZoneId(), m_roomLogic.getGroupId());
}

void roomWidget::onMicStateChanged()
{
    QPushButton *const *buttons = m_ui.micButtons;
    // The grab button stands for the whole band: without it no button is touched.
    if (!buttons[kGrab])
        return;
    const bool waiting = m_micQueue.contains(m_micQueue.myUserId(), true);
    const bool holds = m_micQueue.holdsMic();
    const bool forbidden = m_micQueue.isMicForbidden();
    // Grab and leave exclude each other, so exactly one of them shows. The same holds for taking
    // and giving up control, and for forbidding and opening the mic.
    buttons[kGrab]->setVisible(!waiting);
    buttons[kLeave]->setVisible(waiting);
    buttons[kTakeControl]->setEnabled(m_micQueue.canDo(4));
    buttons[kGrab]->setEnabled(m_micQueue.canDo(0));
    buttons[kTakeControl]->setVisible(!holds);
    buttons[kGiveUpControl]->setVisible(holds);
    buttons[kForbid]->setVisible(!forbidden);
    buttons[kOpen]->setVisible(forbidden);
}

void roomWidget::onSpare()
{ }

void roomWidget::onMicTimeLeft(int seconds)
{
    // Negative seconds become 0, and showMicTime shows 0 as an empty label: 12 reads "12", while 0
    // and -3 both leave it blank.
    const uint shown = seconds > 0 ? uint(seconds) : 0;
    showMicTime(shown);
    if (isMicCardRoom())
        m_micCard.setMicTimes(shown);
}

void roomWidget::showMicTime(uint seconds)
{
    if (!m_ui.mcb_time)
        return;
    m_ui.mcb_time->setText(seconds != 0 ? QString::number(seconds) : QString());
    m_ui.mcb_time->update();
}

void roomWidget::clearMicTime()
{
    showMicTime(0);
}

// The mic notice handler calls this even when it could not read a new mode, so everything here
// works from the values stored last. Each widget is tested by itself, and a missing one does not
// stop the others.
void roomWidget::updateMicPanelForMode()
{
    RoomWidgets &ui = m_ui;
    const bool manager = m_roomLogic.isGroupManager(m_roomLogic.getGroupId());
    const bool series = m_roomLogic.getMicMode() == 3;
    if (ui.mcb_dropdown)
        ui.mcb_dropdown->setVisible(manager && m_roomLogic.get_appmode() != 2);
    const NoticeReader mode(&m_micQueue.modeInfo(), int(sizeof(MicModeInfo)));
    // Outside series mode a change of kind 1 drops the queue, its view and the seconds. Other
    // kinds of change leave the queue alone, as does series mode.
    if (!series && mode.value<uint32_t>(MicModeInfo::kChangeKindOffset) == 1) {
        clearQueueView();
        clearMicTime();
        m_micQueue.reset();
    }
    if (ui.mic_opera[0])
        ui.mic_opera[0]->hide();
    // The second and third controls need both series mode and a manager of the current group; the
    // fourth and the seconds need series mode alone.
    if (ui.mic_opera[1])
        ui.mic_opera[1]->setVisible(manager && series);
    if (ui.mic_opera[2])
        ui.mic_opera[2]->setVisible(manager && series);
    if (ui.mic_opera[3])
        ui.mic_opera[3]->setVisible(series);
    if (ui.mcb_time)
        ui.mcb_time->setVisible(series);
}
