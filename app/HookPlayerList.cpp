/*
 * Turns a JSON list of players into two cached lists: the name of each listed player, and a path
 * record for those whose program the registry can place. Get is the way to the cache. On a miss,
 * load parses the file, sorts the entries by id and fills both lists in one pass, so they share
 * one order, but an index into one does not fit the other. GetHookPlayers keeps one instance for
 * the process, so a reload by one caller changes what later callers receive.
 */
#include "app/HookPlayerList.h"

#include "app/JsonInterface.h"
#include "app/JsonMembers.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

HookPlayerList::HookPlayerList(const QString &filePath)
    : m_filePath(filePath)
{ }

QString HookPlayerList::DefaultFilePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/HookPlayer.json");
}

void HookPlayerList::Get(std::vector<PlayerPath> &players, std::vector<std::u16string> *names, bool reload)
{
    if (m_needsLoading || reload) {
        m_players.clear();
        m_names.clear();
        m_needsLoading = false;
        if (!load()) {
            players = m_players;
            return;
        }
    }
    players = m_players;
    if (names)
        *names = m_names;
}

bool HookPlayerList::load()
{
    QFile file(m_filePath.isEmpty() ? DefaultFilePath() : m_filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = file.readAll();
    // The file is read as its lines joined together.
    text.replace('\r', QByteArray()).replace('\n', QByteArray());

    rapidjson::Document document;
    if (!JSON_NS::JsonParse(document, text.toStdString()))
        return false;

    std::vector<HookPlayerEntry> entries;
    // A root without an array under this key still counts as loaded: both lists stay empty and Get
    // overwrites names. Only a file that does not open or does not parse returns false.
    const rapidjson::Value *list = JSON_NS::JsonFindMember(document, "player");
    if (list && list->IsArray()) {
        for (const rapidjson::Value &element : list->GetArray()) {
            if (element.IsObject())
                entries.push_back(HookPlayerEntry::FromJson(element));
        }
    }
    // Players of the same id keep the order of the file.
    std::stable_sort(
        entries.begin(), entries.end(), [](const HookPlayerEntry &a, const HookPlayerEntry &b) { return a.id < b.id; });

    const RegistryFile registry;
    for (const HookPlayerEntry &entry : entries) {
        m_names.push_back(entry.name);
        if (const std::optional<std::u16string> path = entry.ResolvePath(registry))
            m_players.push_back({ entry.name, *path, entry.id });
    }
    return true;
}

void GetHookPlayers(std::vector<PlayerPath> &players, std::vector<std::u16string> *names, bool reload)
{
    static HookPlayerList list;
    list.Get(players, names, reload);
}
