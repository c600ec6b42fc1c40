#pragma once

#include "app/AudioAccompany.h"
#include "engine/include/SsoLoginRecord.h"
#include "engine/include/StartParam.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The start-up configuration: the command line parsed into its fields and into the parameter block the client
// engine receives, the single-sign-on file the launcher prepares, the Flash player's version and the platform
// version number. The launcher steers the client only through the command line.
class CPlatformConfig
{
public:
    // The one instance, alive before the application object and until the process ends.
    static CPlatformConfig &instance();

    CPlatformConfig();

    // Switches stored apart from the named ones; each only sets its flag.
    static const char *const kInternalSwitch;
    static const char *const kSwitchA;
    static const char *const kRestartSwitch;
    static const char *const kSwitchB;
    static const char *const kSwitchC;

    bool ProcessCmdLine();
    // The same, on a given argument list whose first entry is the program path.
    bool ProcessCmdLine(const QStringList &arguments);
    QString GetCmdLine() const { return m_cmdLine; }
    // The same arguments as a list, for starting a program without a shell.
    QStringList GetCmdArguments() const { return m_cmdArguments; }
    StartParam *GetStartParam() { return &m_startParam; }
    const StartParam *GetStartParam() const { return &m_startParam; }
    QString lastLogPath() const { return lastlogpath; }

    bool ParseAutoLoginInfo(const QString &path, SsoLoginRecord *record);
    bool GetAutoEnterZone(uint32_t &zoneId, int64_t &groupId, int32_t &needPassword, QString &name) const;

    bool ReadFlashVersion(int32_t &major, int32_t &minor);
    bool GetFlashVersion(int32_t &major, int32_t &minor) const;
    bool IsFlashVersionOk() const;

    uint32_t GetPlatformVer() const;
    bool SetAppUserModelID();

    int GetComUserInfo(int size, uint8_t *buffer) const;
    int GetEncode(int size, uint8_t *buffer) const;

    // The platform version used when no "/platver=" was given.
    static const char16_t *const kDefaultPlatformVersion;

    int32_t runtype = 0;
    uint32_t enterzone = 0;
    int64_t entergroup = 0;
    int32_t enterPassword = 0;
    int32_t testflash = 0;
    QString ZoomName;
    uint8_t encode[256] = {};
    int32_t encodelen = 0;
    uint8_t comuserinfo[512] = {};
    int32_t comuserlen = 0;
    int32_t flashMajor = 0;
    int32_t flashMinor = 0;
    QString lastlogpath;
    // The accompaniment source handed to the engine while music from a player plays; lives for the whole run.
    AudioAccompany audioAccompany;

private:
    QString m_cmdLine;
    QStringList m_cmdArguments;
    StartParam m_startParam;
};
