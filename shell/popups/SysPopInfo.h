#pragma once

#include <QByteArray>

#include <cstdint>

// One system pop-up message as the engine sent it, with the window settings its format asked for.
struct SysPopInfo
{
    // Defaults a message keeps when its format does not set them.
    static constexpr int kDefaultWidth = 322;
    static constexpr int kDefaultHeight = 178;
    static constexpr int kDefaultShowTime = 6000;

    // Echoed in the acknowledgement.
    uint32_t id = 0;
    uint32_t type = 0;
    // UTF-8 text, or an address when text_format is not 0.
    QByteArray content;
    // The window's fixed size.
    int width = kDefaultWidth;
    int height = kDefaultHeight;
    // Seconds on screen, counted down once a second; 0 or less: the window never closes by itself.
    int show_time = kDefaultShowTime;
    // 1: centred on the primary screen; anything else: stacked at the bottom right.
    int position = 0;
    // 0: the content is text for the page "message.html"; anything else: the content is an address.
    int text_format = 0;
    // Pixels between the bottom of the screen's available area and the bottom of the window.
    int stackOffset = 0;
    // Tells the records apart in the log.
    int serial = 0;

    // Applies a format text: a JSON object whose keys "show_time", "text_format", "position", "width" and
    // "height" take a decimal text or a number that fits 32 bits. Text that is not a JSON object, values of
    // other kinds and other keys leave the settings as they are. Empty text changes nothing.
    void applyFormat(const QByteArray &format);

    // The decimal value at the start of a text as the C library reads it: leading blanks and a sign
    // allowed, digits up to the first other character, 0 when there are none; saturates at the int range.
    static int decimalValue(const QByteArray &text);
};
