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
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace {

const char *const kVersion = "1.1.0";
// Texts of lists that could not be read kept beside the list at most: past them, something is wrong with the folder.
constexpr int kKeptTextsMax = 99;

// Read as a file from outside: whatever stands at the name, the start never waits on it.
OutsideFile::Result readFile(const QString &path)
{
    OutsideFile::Result file = OutsideFile::read(path, AccountStore::MaxBytes);
    if (file.status == OutsideFile::Status::Refused)
        CLogManager::Log_Main_Append(0, u"The remembered accounts in %s are not read: %s", path, file.why);
    return file;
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

// The bytes of text that is Base64 throughout; empty for any other text.
QByteArray decodeBase64(const std::string &text)
{
    unsigned char *bytes = nullptr;
    const int size = CBase64::AllocDecoded(text.c_str(), &bytes);
    if (!bytes)
        return QByteArray();
    const int written = CBase64::DecodeStrict(text.c_str(), bytes);
    QByteArray out
        = written > 0 ? QByteArray(reinterpret_cast<const char *>(bytes), std::min(written, size)) : QByteArray();
    std::free(bytes);
    return out;
}

// A stored password is Base64 of the protected bytes; anything else was written in the clear by an earlier
// version.
bool writtenInTheClear(const std::string &stored)
{
    return !stored.empty() && !UserDataProtector::hasProtectedForm(decodeBase64(stored));
}

// A protected value that does not unprotect (its key is missing, unreadable or another) is no password: the user
// types it. An entry written in the clear is taken as written.
std::string readPassword(const std::string &stored)
{
    if (stored.empty() || writtenInTheClear(stored))
        return stored;
    const auto plain = UserDataProtector().unprotect(decodeBase64(stored));
    return plain ? plain->toStdString() : std::string();
}

// The text to store for a password, never the password in the clear; none when it cannot be protected, with the
// reason in why.
std::optional<std::string> protectedText(const std::string &password, QString *why = nullptr)
{
    const auto protectedBytes = UserDataProtector().protect(QByteArray::fromStdString(password), why);
    if (!protectedBytes)
        return std::nullopt;
    return encodeBase64(*protectedBytes);
}

using Allocator = rapidjson::Document::AllocatorType;

// The members of an entry, and of the list, that this version reads and writes; any other is written back as it was.
const char *const kEntryMembers[] = { "account", "password" };
const char *const kListMembers[] = { "userlist", "version" };

template <size_t N> bool isOneOf(const rapidjson::Value &name, const char *const (&names)[N])
{
    const std::string key(name.GetString(), name.GetStringLength());
    return std::find(std::begin(names), std::end(names), key) != std::end(names);
}

// The members of the object that are none of those named, as the compact text of an object; empty for none.
template <size_t N> std::string otherMembers(const rapidjson::Value &object, const char *const (&known)[N])
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    bool any = false;
    writer.StartObject();
    for (const auto &member : object.GetObject()) {
        if (isOneOf(member.name, known))
            continue;
        any = true;
        writer.Key(member.name.GetString(), member.name.GetStringLength());
        member.value.Accept(writer);
    }
    writer.EndObject();
    return any ? std::string(buffer.GetString(), buffer.GetSize()) : std::string();
}

// An object of the list as it is written: the members this version writes, and beside them the others (see
// AccountEntry::others) as they were, every member in the alphabetical order of its key.
rapidjson::Value listObject(
    std::vector<std::pair<std::string, rapidjson::Value>> members, const std::string &others, Allocator &allocator)
{
    rapidjson::Document kept;
    if (!others.empty() && JSON_NS::JsonParse(kept, others) && kept.IsObject()) {
        for (const auto &member : kept.GetObject()) {
            members.emplace_back(std::string(member.name.GetString(), member.name.GetStringLength()),
                rapidjson::Value(member.value, allocator));
        }
    }
    std::stable_sort(
        members.begin(), members.end(), [](const auto &one, const auto &other) { return one.first < other.first; });
    rapidjson::Value object(rapidjson::kObjectType);
    for (auto &member : members) {
        object.AddMember(rapidjson::Value(member.first.data(), rapidjson::SizeType(member.first.size()), allocator),
            member.second, allocator);
    }
    return object;
}

rapidjson::Value textValue(const std::string &value, Allocator &allocator)
{
    return rapidjson::Value(value.data(), rapidjson::SizeType(value.size()), allocator);
}

// An entry this version reads: an object whose account is a text, with a password that is a text or none. Anything
// else (a text, a number, null, an account or a password of another type) it would write back blank or not at all.
bool readableEntry(const rapidjson::Value &element)
{
    if (!element.IsObject())
        return false;
    const auto account = element.FindMember("account");
    const auto password = element.FindMember("password");
    return account != element.MemberEnd() && account->value.IsString()
        && (password == element.MemberEnd() || password->value.IsString());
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
    const OutsideFile::Result file = readFile(AccountStore::legacyPath());
    if (file.status != OutsideFile::Status::Read)
        return login;
    QByteArray text = file.data;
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

// Keeps the text of a list that could not be read beside it, in a new file of the owner's alone: "<list>.bad", or
// "<list>-2.bad" and so on when something stands at that name already, so that a text kept before is never
// overwritten. The file's path, or empty when none could be written (the main log says why).
QString keepAside(const QString &list, const QByteArray &text)
{
    QString why;
    bool taken = true;
    for (int number = 1; taken && number <= kKeptTextsMax; ++number) {
        const QString aside
            = number == 1 ? list + QStringLiteral(".bad") : list + QStringLiteral("-%1.bad").arg(number);
        if (StoreFile::writeNew(aside, text, &taken, &why))
            return aside;
    }
    if (taken)
        why = QStringLiteral("%1 texts are kept beside it already").arg(kKeptTextsMax);
    CLogManager::Log_Main_Append(0,
        u"The remembered accounts in %s could not be read, and their text cannot be kept aside: %s; the list is left "
        u"as it is",
        list, why);
    return QString();
}

// The folder of a file, as the user finds it.
QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString keyFolder()
{
    return folderOf(UserDataProtector().keyPath());
}

// The list was not written; the folder to name is the list's.
AccountStore::Kept listLeftOut()
{
    AccountStore::Kept kept;
    kept.lost = AccountStore::Kept::Lost::List;
    kept.folder = folderOf(AccountStore::listPath());
    return kept;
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
    const OutsideFile::Result file = readFile(listPath());
    if (file.status != OutsideFile::Status::Read) {
        m_list = file.status == OutsideFile::Status::Missing ? ListFile::Missing : ListFile::Unreadable;
        return false;
    }
    m_entries.clear();
    m_broken.clear();
    m_others.clear();
    m_list = ListFile::Read;
    // A file of blanks holds no accounts.
    if (file.data.trimmed().isEmpty())
        return true;
    rapidjson::Document document;
    const bool parsed = JSON_NS::JsonParse(document, file.data.toStdString());
    const auto list
        = parsed && document.IsObject() ? document.FindMember("userlist") : rapidjson::Value::MemberIterator();
    // Every list this client writes, or ever wrote, is an object with the array "userlist" of entries it reads. Any
    // other text (a damaged one, another program's list, or one with an entry of another form) may hold accounts the
    // user still wants: the next save keeps it aside before it replaces it.
    const bool ownForm = parsed && document.IsObject() && list != document.MemberEnd() && list->value.IsArray()
        && std::all_of(list->value.Begin(), list->value.End(), readableEntry);
    if (!ownForm) {
        m_list = parsed ? ListFile::OtherForm : ListFile::Broken;
        m_broken = file.data;
        return true;
    }
    for (const auto &element : list->value.GetArray()) {
        std::string stored = stringMember(element, "password");
        std::string password = readPassword(stored);
        m_entries.push_back({ stringMember(element, "account"), std::move(password), std::move(stored),
            otherMembers(element, kEntryMembers) });
    }
    m_others = otherMembers(document, kListMembers);
    return true;
}

void AccountStore::append(const std::string &account, const std::string &password, const AccountEntry *before)
{
    // What this version does not read of the account's entry stays with it.
    AccountEntry entry { account, std::string(), std::string(), before ? before->others : std::string() };
    if (password.empty()) {
        m_entries.push_back(std::move(entry));
        return;
    }
    QString why;
    if (auto text = protectedText(password, &why)) {
        entry.password = password;
        entry.stored = std::move(*text);
        m_entries.push_back(std::move(entry));
        return;
    }
    CLogManager::Log_Main_Append(
        0, u"The password of %s is not saved: it cannot be protected, %s", QString::fromStdString(account), why);
    m_passwordLeftOut = true;
    m_entries.push_back(before ? *before : std::move(entry));
}

AccountStore::Kept AccountStore::Save(
    const std::string &account, const std::string &password, const std::string &version)
{
    const QString path = listPath();
    if (m_list == ListFile::Unreadable) {
        CLogManager::Log_Main_Append(0,
            u"The remembered accounts could not be saved in %s: the list there cannot be read, so it is left as it is",
            path);
        return listLeftOut();
    }
    Kept kept;
    if (m_list == ListFile::Broken || m_list == ListFile::OtherForm) {
        const QString aside = keepAside(path, m_broken);
        if (aside.isEmpty())
            return listLeftOut();
        const QString why = m_list == ListFile::Broken ? QStringLiteral("it is damaged")
                                                       : QStringLiteral("it is not a list of this client");
        CLogManager::Log_Main_Append(0,
            u"The remembered accounts in %s could not be read (%s): it is replaced, its old text kept in %s", path, why,
            aside);
        kept.setAside = QDir::toNativeSeparators(aside);
        kept.setAsideOtherForm = m_list == ListFile::OtherForm;
    }
    if (!account.empty())
        append(account, password, nullptr);
    // Entries of earlier versions are protected now when they can be; otherwise they stay as they were written.
    for (AccountEntry &entry : m_entries) {
        if (writtenInTheClear(entry.stored)) {
            if (auto text = protectedText(entry.stored))
                entry.stored = std::move(*text);
        }
    }

    rapidjson::Document document;
    Allocator &allocator = document.GetAllocator();
    rapidjson::Value list(rapidjson::kArrayType);
    for (const AccountEntry &entry : m_entries) {
        std::vector<std::pair<std::string, rapidjson::Value>> members;
        members.emplace_back("account", textValue(entry.account, allocator));
        members.emplace_back("password", textValue(entry.stored, allocator));
        list.PushBack(listObject(std::move(members), entry.others, allocator), allocator);
    }
    rapidjson::Value stamp(rapidjson::kObjectType);
    stamp.AddMember("version", textValue(version, allocator), allocator);
    std::vector<std::pair<std::string, rapidjson::Value>> members;
    members.emplace_back("userlist", std::move(list));
    members.emplace_back("version", std::move(stamp));
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    listObject(std::move(members), m_others, allocator).Accept(writer);

    if (!writeOwnerOnly(path, QByteArray(buffer.GetString(), int(buffer.GetSize()))))
        return listLeftOut();
    m_list = ListFile::Read;
    m_broken.clear();
    if (std::exchange(m_passwordLeftOut, false)) {
        kept.lost = Kept::Lost::Password;
        kept.folder = keyFolder();
    }
    return kept;
}

AccountStore::Kept AccountStore::add(const std::string &account, const std::string &password, bool keepPassword)
{
    AccountStore store;
    auto &entries = store.m_entries;
    const auto same = std::find_if(
        entries.begin(), entries.end(), [&account](const AccountEntry &entry) { return entry.account == account; });
    std::optional<AccountEntry> before;
    if (same != entries.end()) {
        before = std::move(*same);
        entries.erase(same);
    }
    // A password that is the one stored, or one kept whatever it is, is written back as it was stored.
    if (before && (keepPassword || (!password.empty() && password == before->password)))
        entries.push_back(*before);
    else
        store.append(account, keepPassword ? std::string() : password, before ? &*before : nullptr);
    Kept kept = store.Save(std::string(), std::string(), kVersion);
    // The user who signs in with the password typed is told why it was not filled in.
    if (kept.lost != Kept::Lost::List && !keepPassword && before && !before->stored.empty()
        && before->password.empty()) {
        kept.passwordUnread = true;
        kept.folder = keyFolder();
    }
    return kept;
}

AccountStore::Kept AccountStore::AddAccount(const std::string &account)
{
    return add(account, std::string(), false);
}

AccountStore::Kept AccountStore::AddAccountPwd(const std::string &account, const std::string &password)
{
    return add(account, password, false);
}

AccountStore::Kept AccountStore::KeepAccount(const std::string &account)
{
    return add(account, std::string(), true);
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
