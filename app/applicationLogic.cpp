/*
 * Loads three engine libraries at run time, takes an object from each through its exported
 * functions and connects them to the application object. Loading goes in stages and stops at the
 * first missing library or export, leaving what was already created in the members. Releasing
 * tests those members stage by stage, so it also cleans up after a load that stopped halfway. A
 * login needs the client engine's object and so works only between the two. The server addresses
 * are collected from the string bundle just before the client engine starts.
 */
#include "app/applicationLogic.h"

#include "app/AudioApplication.h"
#include "app/CLogManager.h"
#include "engine/include/ByteWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <cstring>

namespace {

// The string keys of the server-address fields, in the order of the block.
const char *const kAddressKeys[] = { "IDS_INTERNAL_ADDRESS", "IDS_OUTSIDE_ADDRESS", "IDS_UPDATE_PIC_ADDRESS",
    "IDS_URL_LOGOUT", "IDS_DOWNLOAD_PIC_ADDRESS", "IDS_PLATFORM_SERVER_ADDRESS", "IDS_PLATFORM_LOGIN_ADDRESS",
    "IDS_INTERNAL_UPDATE_PIC_ADDRESS", "IDS_UPDATE_OUTSIDE_ADDRESS" };
// Both ends belong to the range: login returns false for 0x10000003, but true for 0 and for
// 0x10000005.
constexpr int32_t kLoginNotStartedFirst = 0x10000001;
constexpr int32_t kLoginNotStartedLast = 0x10000004;
// serverAddressBlock indexes the keys up to kFieldCount, so a shorter table would be read past its
// end.
static_assert(sizeof(kAddressKeys) / sizeof(kAddressKeys[0]) == ServerAddressBlock::kFieldCount,
    "one key for each field of the block");

// For the folder "/opt/app" and the base name "abc" this gives "/opt/app/libabc.so".
QString libraryPath(const QString &folder, const char *baseName)
{
    return folder + QStringLiteral("/lib") + QLatin1String(baseName) + QStringLiteral(".so");
}

bool loadLibrary(QLibrary &library, const QString &path)
{
    library.setFileName(path);
    if (library.load())
        return true;
    CLogManager::Log_Main_Append(0, u"not find dll(%.2000s)", path);
    CLogManager::Log_Main_Append(0, u"applicationLogic::loadDll %.2000s", library.errorString());
    return false;
}

// An export of this library itself. The system loader also finds names in the libraries a library depends on
// (the second engine and the word filter link the client engine), which would hand out another library's
// object; only a symbol defined in the named file counts.
template <typename Function> bool resolveOwn(QLibrary &library, const char *name, Function &out)
{
    // Cleared first, so that a failed lookup leaves null, which releaseDll relies on to skip a
    // release function it never got.
    out = nullptr;
    const QFunctionPointer found = library.resolve(name);
    Dl_info info;
    if (found && dladdr(reinterpret_cast<void *>(found), &info) && info.dli_fname) {
        // dladdr names the file that really holds the address. Both paths are made canonical so
        // that a symbolic link and its target compare equal. A path that does not exist becomes
        // empty, and without the isEmpty test two empty paths would count as a match.
        const QString owner = QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
        if (!owner.isEmpty() && owner == QFileInfo(library.fileName()).canonicalFilePath())
            out = reinterpret_cast<Function>(found);
    }
    if (!out) {
        CLogManager::Log_Main_Append(
            0, u"applicationLogic::loadDll not find export(%hs) in %.2000s", name, library.fileName());
    }
    return out != nullptr;
}

} // namespace

applicationLogic::applicationLogic(AudioApplication *app)
    : m_app(app)
{ }

// Gives nothing back to the engines; their objects are released only through releaseDll.
applicationLogic::~applicationLogic() = default;

QString applicationLogic::libraryDir() const
{
    // Evaluated on each call, so setLibraryDir affects loading only when it is called before
    // loadDll.
    return m_libraryDir.isEmpty() ? QCoreApplication::applicationDirPath() : m_libraryDir;
}

bool applicationLogic::loadDll()
{
    const QString folder = libraryDir();
    // QLibrary objects only name the files: the libraries stay loaded after they are gone.
    QLibrary clientLibrary;
    if (!loadLibrary(clientLibrary, libraryPath(folder, kZelAudioClientAppLibrary)))
        return false;
    // Both exports are resolved before the object is requested, so an object never exists without
    // the function that releases it. The other two libraries follow the same order.
    if (!resolveOwn(clientLibrary, kGetZelAudioClientAppExport, m_getClientApp)
        || !resolveOwn(clientLibrary, kReleaseZelAudioClientAppExport, m_releaseClientApp))
        return false;
    m_clientApp = m_getClientApp();
    // This is the one object loading cannot do without; a null second engine or word filter is
    // tolerated below.
    if (!m_clientApp) {
        CLogManager::Log_Main_Append(0, u"applicationLogic::loadDll the client engine gave no object.");
        return false;
    }

    QLibrary audioLibrary;
    if (!loadLibrary(audioLibrary, libraryPath(folder, kZelAudioAppLibrary)))
        return false;
    if (!resolveOwn(audioLibrary, kCreateZelAudioAppExport, m_createAudioApp)
        || !resolveOwn(audioLibrary, kDestroyZelAudioAppExport, m_destroyAudioApp))
        return false;
    m_audioApp = m_createAudioApp();
    if (m_audioApp)
        m_audioApp->setEventFilter(m_app);

    QLibrary filterLibrary;
    if (!loadLibrary(filterLibrary, libraryPath(folder, kKemRstrctLibrary)))
        return false;
    if (!resolveOwn(filterLibrary, kGetVoRstrctObjExport, m_getRstrctObj)
        || !resolveOwn(filterLibrary, kReleaseVoRstrctObjExport, m_releaseRstrctObj))
        return false;
    m_rstrctObj = m_getRstrctObj();
    // A failed init is only logged. The object stays in place, and releaseDll still calls uninit
    // on it.
    if (m_rstrctObj && !m_rstrctObj->init())
        CLogManager::Log_Main_Append(0, u"applicationLogic::loadDll the word filter did not initialise.");

    // The callback receiver and the addresses are handed over before start, so the engine has both
    // when it begins to run.
    m_clientApp->setEventFilter(m_app);
    m_clientApp->setServerAddress(serverAddressBlock());
    // A refused start does not change the result: true means that the libraries and the client
    // object are there, not that the engine is running.
    if (!m_clientApp->start())
        CLogManager::Log_Main_Append(0, u"applicationLogic::loadDll the client engine did not start.");
    return true;
}

void applicationLogic::releaseDll()
{
    // The test is on the function, not the object: once the export was resolved it is called even
    // if no object came back, and only uninit needs the object.
    if (m_releaseRstrctObj) {
        if (m_rstrctObj)
            m_rstrctObj->uninit();
        m_releaseRstrctObj();
    }
    m_rstrctObj = nullptr;
    m_getRstrctObj = nullptr;
    m_releaseRstrctObj = nullptr;

    // The release export returns only when no callback of the engine runs any more.
    if (m_clientApp) {
        m_clientApp->uninitApp();
        m_releaseClientApp();
    }
    // Cleared after the release, so a second releaseDll skips the engine and getClientApp returns
    // null from here on.
    m_clientApp = nullptr;
    m_getClientApp = nullptr;
    m_releaseClientApp = nullptr;

    if (m_audioApp) {
        m_audioApp->uninitApp();
        m_destroyAudioApp();
    }
    m_audioApp = nullptr;
    m_createAudioApp = nullptr;
    m_destroyAudioApp = nullptr;
}

bool applicationLogic::login(const QString &account, const QString &password)
{
    if (!m_clientApp)
        return false;
    // Kept in a local because the engine gets a bare pointer into it, which must stay valid during
    // the call.
    const std::u16string accountText = account.toStdU16String();
    QByteArray passwordBytes = password.toUtf8();
    // The two lengths count different things: UTF-16 units for the account, UTF-8 bytes for the
    // password. A password of one "é" is passed with length 2.
    const int32_t answer = m_clientApp->login(0, int32_t(accountText.size()), accountText.c_str(),
        int32_t(passwordBytes.size()), passwordBytes.constData(), 0, 0);
    // The password's bytes do not outlive the call.
    passwordBytes.fill('\0');
    // 0x10000001 to 0x10000004: the login did not start; any other answer means notice 1000 follows.
    return answer < kLoginNotStartedFirst || answer > kLoginNotStartedLast;
}

ServerAddressBlock applicationLogic::serverAddressBlock() const
{
    ServerAddressBlock block;
    // Zeroed first, so bytes that no field write touches reach the engine as zero.
    std::memset(&block, 0, sizeof block);
    ByteWriter fields(block.bytes, int(sizeof block.bytes));
    for (int i = 0; i < ServerAddressBlock::kFieldCount; ++i) {
        // The same index picks the key and the field, so the table must keep the order of the
        // Field values: i = 3 puts the text of "IDS_URL_LOGOUT" at the offset of Field(3). Without
        // an application object every text is empty.
        const QString text = m_app ? m_app->GetString(QLatin1String(kAddressKeys[i])) : QString();
        fields.text16Field(ServerAddressBlock::fieldOffset(ServerAddressBlock::Field(i)), text,
            ServerAddressBlock::kFieldUnits);
    }
    return block;
}
