#pragma once

#include <QString>

// The user text of an engine gate result code: the string-bundle text of the code's key; "0x" and the code in
// hexadecimal for -15; the undefined-error text followed by the code in hexadecimal for any unknown code.
QString gateResultText(int code);
