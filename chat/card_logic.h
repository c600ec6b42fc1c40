#pragma once

#include "engine/include/MicCardRecord.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

// The engine operations of the mic-card picture dialog: the own card, uploading and deleting a picture.
class card_logic : public QObject
{
    Q_OBJECT

public:
    explicit card_logic(QObject *parent = nullptr);

    // The own mic card; false without an engine or when it cannot be read.
    bool readCard(MicCardRecord *out) const;
    // {"level": the card's level}; false when the card cannot be read.
    bool levelInfo(QVariantMap *out) const;
    // 1 done at once, negative refused, else the answer comes as a notice.
    int uploadImage(int pictureId, const QString &file) const;
    bool deleteImage(int pictureId) const;
};
