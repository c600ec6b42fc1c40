#pragma once

#include <QObject>

// Installed on the application: embedded in the client's window, the host's windows are never closed by the user
// or a close request; the client decides when the host ends.
class eventFilterObj : public QObject
{
    Q_OBJECT

public:
    explicit eventFilterObj(bool windowMode, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_windowMode = false;
};
