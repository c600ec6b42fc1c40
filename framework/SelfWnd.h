#pragma once

#include "engine/include/DataHead.h"
#include "zelui/QWnd.h"

// The base of every page dialog and of the main window: a skinned dialog that the engine reaches through the
// window registry, with its notices and its video frames, always on the GUI thread.
class SelfWnd : public QWnd
{
    Q_OBJECT

public:
    explicit SelfWnd(QWidget *parent = nullptr);
    ~SelfWnd() override;

    // One engine notice: its code and its block (head, then data). The block lives only for the call; read it
    // through NoticeReader. Most windows ignore every code.
    virtual void onServerMsg(uint code, DataHead *data) = 0;
    // One video frame of size bytes (width x height x 4); the bytes live only for the call. Ignored by default.
    virtual void onImageData(uint unused1, uint unused2, const uchar *data, uint size, uint width, uint height);

public slots:
    // Shows the window and gives it the program's name as the title the task bar shows; the caption drawn
    // inside the window is set separately.
    void show();
};
