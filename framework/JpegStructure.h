#pragma once

#include <QtGlobal>

class QIODevice;

// The markers of a JPEG file, read without decoding a pixel: what its head says the decoder will need, and whether
// the file runs whole from its start marker to its end marker. The JPEG decoder fills a file cut short or a
// scan with wrong bytes with grey and reports no error, so the client checks the structure itself.
class JpegStructure
{
public:
    struct Head
    {
        bool valid = false;
        int width = 0;
        int height = 0;
        int components = 0;
        // Bytes of the coefficients the decoder keeps for the whole picture before it puts out a row: a progressive
        // file, or one whose first scan holds only some of the colours, is decoded from every coefficient at once;
        // 0 for a file decoded a row of blocks at a time.
        qint64 coefficientBytes = 0;
    };

    // The head, up to the first scan, read from the device's start.
    static Head readHead(QIODevice *device);
    // Every marker and every scan's data from the device's start to the end marker: false for a file that ends
    // before its end marker, for bytes where a marker must stand, for a restart marker out of turn, and for a
    // frame the decoder does not take. The scans of a sequential file (what cameras and phones write) are decoded
    // code by code, so wrong bytes in their data are found as the decoder would meet them: a code no table holds,
    // data that ends before the last block or goes on after it. Those of a progressive file are only walked.
    static bool isWhole(QIODevice *device);

private:
    JpegStructure() = delete;
};
