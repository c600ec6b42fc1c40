#pragma once

#include "framework/SelfWnd.h"

#include <QString>

class QTextEdit;

// The system-information window, registered as "sysinfoWidget": a read-only text field with the text the
// engine sent about a user. The text field interprets rich text as it does; the text's images and other
// resources are never loaded.
class sysinfoWidget : public SelfWnd
{
    Q_OBJECT

public:
    sysinfoWidget(const QString &text, QWidget *parent = nullptr);
    ~sysinfoWidget() override;

    void onServerMsg(uint code, DataHead *data) override;

    QTextEdit *textField() const { return m_text; }

private:
    QTextEdit *m_text = nullptr;
};
