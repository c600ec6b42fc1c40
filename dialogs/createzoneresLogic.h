#pragma once

#include "framework/basic_logic.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class cusWebCtrl;

// The page object "createzoneres" of the room-created dialog: the new room and the way into it.
class createzoneresLogic : public basic_logic
{
    Q_OBJECT

public:
    createzoneresLogic(uint32_t zoneId, const QString &zoneName, QObject *parent = nullptr);

    virtual cusWebCtrl *getView() const { return view; }

public slots:
    QVariant get_zone_id();
    QVariant get_zone_name();
    // Enters the new room through the main window, or straight through the engine without one.
    QVariant btn_enter_zone_click();

private:
    const uint32_t m_zoneId;
    const QString m_zoneName;
};
