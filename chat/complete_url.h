#pragma once

#include <QString>

// The link target of a web address found in a text: the word itself, or, when it begins with "www." (any
// case), the word with "http://" in front.
QString complete_url(const QString &word);
