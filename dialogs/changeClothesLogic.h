#pragma once

#include "framework/basic_logic.h"

// The page object "changeClothesLogic" of the skin dialog: the engine stores the skin by number and the
// widget library's theme shows it at once.
class changeClothesLogic : public basic_logic
{
    Q_OBJECT

public:
    explicit changeClothesLogic(QObject *parent = nullptr);

    // 1 to 4 are stored and applied; any other number does nothing. A skin the engine did not keep is not
    // applied, and the user is told over the dialog.
    Q_INVOKABLE void setClothes(uint index);
    // The stored skin, 1 for anything but 1 to 4.
    Q_INVOKABLE uint getClothes();
};
