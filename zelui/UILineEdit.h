#pragma once

#include <QLineEdit>

// The client's single-line edit box (account and password fields). It draws no frame of its own, so the
// page it is laid over shows through around the text.
class UILineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit UILineEdit(QWidget *parent = nullptr);
};
