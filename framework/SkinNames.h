#pragma once

#include <QString>

// The skin the engine stores by number: 1 "green", 2 "blue", 3 "black", 4 "brown"; empty for any other number.
QString skinNameOf(int number);
