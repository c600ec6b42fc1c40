#pragma once

#include "engine/include/AnchorRoomInfo.h"
#include "engine/include/ChannelInfo.h"
#include "engine/include/UserRecord.h"
#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class CZoneRecord;
class NoticeReader;
class QWidget;
class ZelAudioClientApp;
class hallWidget;

// The page object "hall" of the hall page ("/webres/index.html"). The page calls its slots to fill its four
// zone lists (own, saved, recent, public), read one zone, the current zone or the own user, save and unsave
// zones, ask to create a room, open the room and user dialogs and enter a room; the object pushes changes
// into the page. Every list and record comes straight from the client engine at the moment of the call: no
// zone is kept here. The anchor rooms are the one list it keeps. GUI thread only.
class hallLogic : public basic_logic
{
    Q_OBJECT
    // The engine's zone information, JSON read as UTF-8; empty when the engine has none.
    Q_PROPERTY(QString zoneinfo_json READ zoneinfoJson)

public:
    // The width and height the page is told when the object has no widget parent (it never has one).
    static constexpr uint kDefaultWidth = 1024;
    static constexpr uint kDefaultHeight = 768;
    // The create-room question waits this long for its answer (the hall view's create-channel timer).
    static constexpr int kCreateQuestionMs = 30000;

    hallLogic();
    ~hallLogic() override;

    // The hall view that holds this object; its signals reach the main window and the room view.
    void setOwnerView(hallWidget *view) { m_owner = view; }
    hallWidget *ownerView() const { return m_owner; }

    // Evaluates the script in the hall page: invalid when there is no page view. Every page call of the hall
    // logic goes through here; every value in the text has passed jsString.
    QVariant call_js(const QString &script);
    // The same call for a caller that reads the page's answer: it is handed over once the call is made, which
    // waits for the page to load (cusWebCtrl::EnvalueJs).
    void call_js(const QString &script, QObject *receiver, std::function<void(const QVariant &)> answer);
    // The own user id, 0 without an engine or before login.
    uint64_t getMyUserId();

    // Page pushes.
    void on_update_myroom_list(const ChannelInfo &zone);
    void on_update_myroom_info(const ChannelInfo &zone);
    void on_delete_myroom(uint32_t zoneId);
    void update_score_grade(uint32_t value);
    // Zone id to user number, sent to the page in ascending zone id as "id:num|id:num".
    void on_time_refeash_zonenum(const std::map<uint64_t, uint32_t> &numbers);
    void on_myheadimage_complete(int code, uint64_t userId, const UserRecord &me);
    void on_myhead_changed(uint64_t userId);
    void on_roomimage_complete(uint32_t zoneId);
    // The engine made the zone's cover anew.
    void on_room_cover_ready(uint32_t zoneId);

    // Picture paths: the client's copy of the zone's or user's file below "img" (PeerPicture) when the engine
    // named a usable extension and the copy is made, else the default picture of the hall page; a copy made later
    // goes to the page then.
    QString zoneIconPath(uint32_t zoneId);
    QString zoneCoverPath(uint32_t zoneId);
    QString userIconPath(uint64_t userId);
    // The zone's picture file below "img/room", or empty when the engine gives no usable extension.
    QString zonePicturePath(uint32_t zoneId);
    QString zoneinfoJson() const;

    // The create-room question: set by query_create_zone, cleared by its answer, the room-created notice and
    // the time-out.
    bool createQuestionPending() const { return m_createQuestion; }
    void clearCreateQuestion() { m_createQuestion = false; }

    // Entering. The zone the hall view's search found: entered like any other, except that a zone whose
    // record still names no server is not searched again.
    uint enterFoundZone(uint32_t zid, uint64_t groupid);

    // Anchor rooms.
    void refreshCounts();
    void reqAnchorRoomInfo();
    void reqAnchorUserNum();
    // Notices 6106, 1040 and 1041; a null reader is a notice without data. The record counts come from the
    // data length.
    void onAnchorList(const NoticeReader &data);
    void onAnchorRoomInfo(const NoticeReader &data);
    void onAnchorUserNum(const NoticeReader &data);
    const std::vector<AnchorRoomInfo> &anchorRooms() const { return m_anchorRooms; }
    const std::vector<uint64_t> &anchorIds() const { return m_anchorIds; }
    // While set, the hall's refresh tick asks for the anchor rooms again.
    bool anchorReRequest() const { return m_anchorReRequest; }
    // The ids in plain decimal digits, separated by ",", none after the last.
    static QString joinIds(const std::vector<uint64_t> &ids);

signals:
    QWidget *get_webview();
    void data_prepared();
    void startKindsofTimer(uint type);

public slots:
    uint get_myzone_count();
    QVariant get_myzone_on_index(uint idx);
    uint get_savezone_count();
    QVariant get_savezone_on_index(uint idx);
    uint get_recentzone_count();
    QVariant get_recentzone_on_index(uint idx);
    uint get_publiczone_count();
    QVariant get_publiczone_on_index(uint idx);
    uint get_zone_usernum(uint zid);
    bool is_zone_saved(uint zid);
    uint save_zone(uint zid);
    uint unsave_zone(uint zid);
    uint delete_zone_from_recent(uint zid);
    uint find_zone(uint zid);
    uint enter_zone(uint zid, qulonglong groupid, bool needpsw);
    QVariant my_local_info();
    QVariant get_myzone_on_id(uint id);
    QString get_errcode(uint eid);
    void view_zoneinfo(uint zid);
    void show_view_roominfo(uint zid, qulonglong groupid);
    void ShowUserInfoSet(uint indexPage);
    uint create_zone();
    void query_create_zone();
    QVariant get_current_zoneinfo();
    QVariant base64decode_string(QString zonename);
    void show_messagebox(QString info);
    uint enter_zone_complex(uint zid, qulonglong groupid);
    uint enter_zone_complex(uint zid, qulonglong groupid, bool needpsw);
    uint enter_zone_complex(uint zid, qulonglong groupid, bool needpsw, uint enter_followtype);
    uint window_width();
    uint window_height();
    void showunreadmsg(int height);
    void unreadmsgcome(int flag);
    QString web_get_private_custom();

private:
    ZelAudioClientApp *client() const;
    // The zone map of a record the operation filled; invalid when it failed. publicList: the public list's
    // key "zone_desc" and cover picture.
    QVariant zoneMap(bool filled, const CZoneRecord &zone, bool publicList);
    void pushMyRoom(const char *function, const ChannelInfo &zone);
    // What the page shows for a picture the engine keeps: the copy, or the default while it is made or when it is
    // refused; the copy is pushed to the page once made.
    QString coverOf(uint32_t zoneId);
    QString shownZonePicture(uint32_t zoneId, const QString &source);
    QString shownHead(const QString &source, const UserRecord &me);
    uint enterZoneImpl(uint32_t zid, uint64_t groupid, bool needpsw, uint32_t enterFollowType, bool mayResearch);
    // The stored rooms, ascending by user number.
    void sortAnchorRooms();

    hallWidget *m_owner = nullptr;
    bool m_createQuestion = false;
    std::vector<AnchorRoomInfo> m_anchorRooms;
    std::vector<uint64_t> m_anchorIds;
    bool m_anchorReRequest = false;
};
