#pragma once

#include <QObject>

namespace halvi::test {

// A page object that script injection tests add to a page: a vector that runs calls hit().
class ScriptProbe : public QObject
{
    Q_OBJECT

public:
    int hits = 0;

public slots:
    void hit() { ++hits; }
};

} // namespace halvi::test
