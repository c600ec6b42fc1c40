#pragma once

#include <QKeySequenceEdit>

// An editor that records the key combinations the user presses (up to four, like any key-sequence
// editor). clear(), keySequence() and setKeySequence() come with it; windows that want only the last
// combination override keyPressEvent.
class UIKeySequenceEdit : public QKeySequenceEdit
{
    Q_OBJECT

public:
    explicit UIKeySequenceEdit(QWidget *parent = nullptr);
};
