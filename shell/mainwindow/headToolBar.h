#pragma once

#include <QWidget>

class ImageButton;

// The four picture buttons at the right of the title bar; the main window connects their clicked().
class headToolBar : public QWidget
{
    Q_OBJECT

public:
    explicit headToolBar(QWidget *parent = nullptr);

    ImageButton *feedbackButton() const { return m_feedback; }
    ImageButton *clothesButton() const { return m_clothes; }
    ImageButton *settingButton() const { return m_setting; }
    ImageButton *logoutButton() const { return m_logout; }

private:
    ImageButton *m_feedback = nullptr;
    ImageButton *m_clothes = nullptr;
    ImageButton *m_setting = nullptr;
    ImageButton *m_logout = nullptr;
};
