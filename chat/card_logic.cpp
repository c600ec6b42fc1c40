/*
 * Reads the signed-in user's mic card from the engine and passes picture uploads and deletions on
 * to it. The engine is fetched anew on each call and nothing is kept between calls, so a missing
 * engine shows as false or -1.
 */
#include "chat/card_logic.h"

#include "engine/include/NoticeReader.h"
#include "engine/include/UserRecord.h"
#include "engine/include/ZelAudioClientApp.h"
#include "framework/AppAccess.h"
#include "framework/OwnUser.h"

#include <cstring>

card_logic::card_logic(QObject *parent)
    : QObject(parent)
{ }

bool card_logic::readCard(MicCardRecord *out) const
{
    std::memset(out, 0, sizeof *out);
    ZelAudioClientApp *engine = clientApp();
    if (!engine)
        return false;
    // Without a filled user record there is no valid id to ask the card for.
    bool filled = false;
    const UserRecord me = OwnUser::read(engine, &filled);
    if (!filled)
        return false;
    const uint64_t myId = NoticeReader(&me, int(sizeof me)).value<uint64_t>(UserRecord::kUserIdOffset);
    return engine->getUserLevel(myId, out);
}

bool card_logic::levelInfo(QVariantMap *out) const
{
    MicCardRecord card;
    if (!readCard(&card))
        return false;
    out->insert(QStringLiteral("level"),
        qulonglong(NoticeReader(&card, int(sizeof card)).value<uint64_t>(MicCardRecord::kLevelOffset)));
    return true;
}

int card_logic::uploadImage(int pictureId, const QString &file) const
{
    ZelAudioClientApp *engine = clientApp();
    // The UTF-16 path is a temporary that lives only until this call returns.
    return engine ? engine->uploadMicCardImage(pictureId, file.toStdU16String().c_str()) : -1;
}

bool card_logic::deleteImage(int pictureId) const
{
    ZelAudioClientApp *engine = clientApp();
    return engine && engine->deleteMicCardImage(pictureId);
}
