#pragma once

#include <QString>

#include <string>
#include <vector>

// The accounts that signed in on this computer, per user, and the passwords their owners chose to save.
// Kept in "rec_userlist.json" of the per-user folder; the older "option1.json" (the last login only) is read
// while that file does not exist and is never written. Saved passwords are stored protected for the current
// user, never in the clear (one an earlier version wrote so is protected by the first save that can). Nothing is
// cached: every operation reads the file again.
class AccountStore
{
public:
    struct AccountEntry
    {
        std::string account; // UTF-8
        std::string password; // UTF-8; empty = no saved password, or one that cannot be unprotected now
        // The "password" text as the file holds it, written back as it stands: a value protected under a key that
        // cannot be read now gives its password back once the key can be read again. Empty for a new entry.
        std::string stored;
        // The entry's members that this version does not read (another version's, or another program's), as the
        // compact text of a JSON object; every save writes them back as they were. Empty for none.
        std::string others;
    };

    // An empty list followed by Load.
    AccountStore();

    // Fills the list from the file; false, with the list unchanged, when the file cannot be opened.
    bool Load();
    // What a save left out, and the folder at fault; true when everything was kept.
    struct Kept
    {
        enum class Lost {
            Nothing,
            // The list could not be read or written; the list on disk stays as it was. folder is the list's.
            List,
            // The list was written, but a new password could not be protected and was left out; what was stored
            // for the account before stays. folder is that of the key that protects passwords.
            Password,
        };
        Lost lost = Lost::Nothing;
        QString folder;
        // The account's saved password could not be unprotected (its key is missing, unreadable or another);
        // folder is then that of the key.
        bool passwordUnread = false;
        // The list could not be read and was replaced: its old text is kept in this file, a new one each time.
        QString setAside;
        // That list was no list of this client (it parsed, but is of another form); else it was damaged.
        bool setAsideOtherForm = false;

        explicit operator bool() const { return lost == Lost::Nothing; }
    };

    // Appends (account, password) first when the account is not empty, then writes the whole list, every entry
    // that was read written back as it was stored (one an earlier version wrote in the clear is protected now),
    // and the members this version does not read, of the list and of each entry, as they were. A list that could
    // not be read is never replaced, and one that is damaged or of another form is first kept aside, never over a
    // text kept before. What was left out, if anything (see Kept); the main log says why.
    Kept Save(const std::string &account, const std::string &password, const std::string &version);
    const std::vector<AccountEntry> &entries() const { return m_entries; }

    static std::vector<std::string> GetAccounts();
    static std::string GetPassword(const std::string &account);
    // Put the account last in the list, with no saved password or with the one given, and with the members of its
    // entry that this version does not read; what was left out, as Save.
    static Kept AddAccount(const std::string &account);
    static Kept AddAccountPwd(const std::string &account, const std::string &password);
    // Put the account last with its saved password as it is stored, whether or not it can be read now.
    static Kept KeepAccount(const std::string &account);
    static bool HasPassword(const std::string &account);

    // No list of accounts comes near this; a bigger file is not read.
    static constexpr qint64 MaxBytes = 1 << 20;

    static QString listPath();
    static QString legacyPath();

private:
    // Broken: the text does not parse; OtherForm: it parses, but is not the list this client writes, or holds an
    // entry this version cannot read.
    enum class ListFile { Missing, Read, Unreadable, Broken, OtherForm };

    static Kept add(const std::string &account, const std::string &password, bool keepPassword);
    // Appends the account with a new password, protected now. When it cannot be protected, what was stored
    // before for the account (if anything) stays in its place, and the next save reports the password left out.
    void append(const std::string &account, const std::string &password, const AccountEntry *before);

    std::vector<AccountEntry> m_entries;
    ListFile m_list = ListFile::Missing;
    // The text of a list that could not be read, kept aside by the next save.
    QByteArray m_broken;
    // The list's own members that this version does not read, written back as they were (see AccountEntry::others).
    std::string m_others;
    bool m_passwordLeftOut = false;
};

// The per-user folder of the client's own files, created when missing; ends with a separator.
QString GetUserDataDir();
