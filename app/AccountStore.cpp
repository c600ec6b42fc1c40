#include "app/AccountStore.h"

#include "app/CBase64.h"
#include "app/CLogManager.h"
#include "app/JsonInterface.h"
#include "app/OptionWriter.h"
#include "platform/DesktopShell.h"
#include "platform/UserDataProtector.h"
#include "platform/files/OutsideFile.h"
#include "platform/files/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <cstdlib>

namespace {

const char *const kVersion = "1.1.0";

// Read as a file from outside: whatever stands at the name, the start never waits on it.
QByteArray readFile(const QString &path, bool *opened = nullptr)
{
    OutsideFile::Result file = OutsideFile::read(path, AccountStore::MaxBytes);
    if (file.status == OutsideFile::Status::Refused)
        CLogManager::Log_Main_Append(0, u"The remembered accounts in %s are not read: %s", path, file.why);
    if (opened)
        *opened = file.status == OutsideFile::Status::Read;
    return file.data;
}

std::string encodeBase64(const QByteArray &bytes)
{
    char *text = nullptr;
    CBase64::AllocEncoded(int(bytes.size()), &text);
    if (!text)
        return std::string();
    CBase64::Encode(reinterpret_cast<const unsigned char *>(bytes.constData()), int(bytes.size()), text, true);
    std::string out(text);
    std::free(text);
    return out;
}

QByteArray decodeBase64(const std::string &text)
{
    unsigned char *bytes = nullptr;
    const int size = CBase64::AllocDecoded(text.c_str(), &bytes);
    if (!bytes)
        return QByteArray();
    const int written = CBase64::Decode(text.c_str(), bytes);
    QByteArray out(reinterpret_cast<const char *>(bytes), std::min(written, size));
    std::free(bytes);
    return out;
}

// A stored password: Base64 of the protected bytes. Entries written in the clear by earlier versions do not
// decode and unprotect, and are taken as written.
std::string readPassword(const std::string &stored)
{
    if (stored.empty())
        return std::string();
    const QByteArray protectedBytes = decodeBase64(stored);
    if (!protectedBytes.isEmpty()) {
        if (const auto plain = UserDataProtector().unprotect(protectedBytes))
            return plain->toStdString();
    }
    return stored;
}

// A password is never written in the clear: when it cannot be protected it is not saved at all, its account is
// kept without it, and the main log says why.
std::string writePassword(const std::string &account, const std::string &password, bool &kept)
{
    if (password.empty())
        return std::string();
    QString why;
    const auto protectedBytes = UserDataProtector().protect(QByteArray::fromStdString(password), &why);
    if (protectedBytes)
        return encodeBase64(*protectedBytes);
    CLogManager::Log_Main_Append(
        0, u"The password of %s is not saved: it cannot be protected, %s", QString::fromStdString(account), why);
    kept = false;
    return std::string();
}

std::string stringMember(const rapidjson::Value &object, const char *name)
{
    if (!object.IsObject())
        return std::string();
    const auto member = object.FindMember(name);
    if (member == object.MemberEnd() || !member->value.IsString())
        return std::string();
    return std::string(member->value.GetString(), member->value.GetStringLength());
}

// The older last-login file, decoded with empty strings and version 0 to start from.
struct LegacyLogin
{
    std::string name;
    std::string password;

    // The older file kept one password, that of its last login name; no other account may use it.
    std::string passwordFor(const std::string &account) const
    {
        return !name.empty() && account == name ? password : std::string();
    }
};

LegacyLogin readLegacy()
{
    LegacyLogin login;
    bool opened = false;
    QByteArray text = readFile(AccountStore::legacyPath(), &opened);
    if (!opened)
        return login;
    text.replace("\r", "").replace("\n", "");
    OptionWriter record(std::string(), std::string(), 0);
    std::string message;
    const int result = record.Decode(text.toStdString(), message);
    if (record.version() == 0)
        login.name = QString::fromLatin1(QByteArray::fromStdString(record.lastloginName())).toStdString();
    else if (record.version() == 1)
        login.name = record.lastloginName();
    if (result == JSON_NS::JsonInterface::DecodeOk)
        login.password = record.lastloginPwd();
    return login;
}

// The list is the user's alone, from the moment its file is made. A failure leaves any older list whole, and the
// older last-login file stays the one that is read while there is none.
bool writeOwnerOnly(const QString &path, const QByteArray &text)
{
    QString why;
    const bool written = StoreFile::write(path, text, &why, StoreFile::Link::Follow, StoreFile::Access::OwnerOnly);
    if (!written)
        CLogManager::Log_Main_Append(0, u"The remembered accounts could not be saved in %s: %s", path, why);
    return written;
}

// The folder of a file, as the user finds it.
QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

} // namespace

QString GetUserDataDir()
{
    return DesktopShell::userDataFolder();
}

QString AccountStore::listPath()
{
    return GetUserDataDir() + QStringLiteral("rec_userlist.json");
}

QString AccountStore::legacyPath()
{
    return GetUserDataDir() + QStringLiteral("option1.json");
}

AccountStore::AccountStore()
{
    Load();
}

bool AccountStore::Load()
{
    bool opened = false;
    const QByteArray text = readFile(listPath(), &opened);
    if (!opened)
        return false;
    rapidjson::Document document;
    if (!JSON_NS::JsonParse(document, text.toStdString())) {
        // The next save rewrites the list from scratch; keep the unreadable text beside it instead of losing it.
        if (!text.trimmed().isEmpty())
            writeOwnerOnly(listPath() + QStringLiteral(".bad"), text);
        document.SetObject();
    }
    m_entries.clear();
    if (!document.IsObject())
        return true;
    const auto list = document.FindMember("userlist");
    if (list == document.MemberEnd() || !list->value.IsArray())
        return true;
    for (const auto &element : list->value.GetArray())
        m_entries.push_back({ stringMember(element, "account"), readPassword(stringMember(element, "password")) });
    return true;
}

AccountStore::Kept AccountStore::Save(
    const std::string &account, const std::string &password, const std::string &version)
{
    if (!account.empty())
        m_entries.push_back({ account, password });

    // Members are written in alphabetical order of their keys.
    bool passwordsKept = true;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("userlist");
    writer.StartArray();
    for (const AccountEntry &entry : m_entries) {
        writer.StartObject();
        writer.Key("account");
        writer.String(entry.account);
        writer.Key("password");
        writer.String(writePassword(entry.account, entry.password, passwordsKept));
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("version");
    writer.StartObject();
    writer.Key("version");
    writer.String(version);
    writer.EndObject();
    writer.EndObject();

    Kept kept;
    if (!writeOwnerOnly(listPath(), QByteArray(buffer.GetString(), int(buffer.GetSize()))))
        kept = { Kept::Lost::List, folderOf(listPath()) };
    else if (!passwordsKept)
        kept = { Kept::Lost::Password, folderOf(UserDataProtector().keyPath()) };
    return kept;
}

AccountStore::Kept AccountStore::add(const std::string &account, const std::string &password)
{
    AccountStore store;
    auto &entries = store.m_entries;
    const auto same = std::find_if(
        entries.begin(), entries.end(), [&account](const AccountEntry &entry) { return entry.account == account; });
    if (same != entries.end())
        entries.erase(same);
    entries.push_back({ account, password });
    return store.Save(std::string(), std::string(), kVersion);
}

AccountStore::Kept AccountStore::AddAccount(const std::string &account)
{
    return add(account, std::string());
}

AccountStore::Kept AccountStore::AddAccountPwd(const std::string &account, const std::string &password)
{
    return add(account, password);
}

std::vector<std::string> AccountStore::GetAccounts()
{
    if (!QFile::exists(listPath()))
        return { readLegacy().name };
    std::vector<std::string> accounts;
    const AccountStore store;
    for (const AccountEntry &entry : store.entries())
        accounts.push_back(entry.account);
    return accounts;
}

std::string AccountStore::GetPassword(const std::string &account)
{
    if (!QFile::exists(listPath()))
        return readLegacy().passwordFor(account);
    const AccountStore store;
    for (const AccountEntry &entry : store.entries()) {
        if (entry.account == account)
            return entry.password;
    }
    return std::string();
}

bool AccountStore::HasPassword(const std::string &account)
{
    if (!QFile::exists(listPath()))
        return !readLegacy().passwordFor(account).empty();
    const AccountStore store;
    for (const AccountEntry &entry : store.entries()) {
        if (entry.account == account)
            return !entry.password.empty();
    }
    return false;
}
