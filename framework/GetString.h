#pragma once

#include <QString>

// The string-bundle text of the key; empty when the key is missing or before the application object exists.
QString GetString(const QString &key);
