#pragma once

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <utility>

// The window factories that the libraries above the core register at start-up: one per window request, keyed
// by the window's registry name and the request's signature, so two requests for one name with different
// arguments keep their own factories. Only WndRequest reads and writes it, which keeps a factory's type tied to
// its request's. GUI thread only.
class WndFactoryTable
{
public:
    template <typename Window, typename... Args> using Factory = std::function<Window *(Args...)>;

    // Sets the factory of the name and signature; an empty factory removes it.
    template <typename Window, typename... Args> void set(const QString &name, Factory<Window, Args...> factory)
    {
        const Key key = keyOf<Factory<Window, Args...>>(name);
        if (factory)
            m_factories[key] = std::make_shared<Factory<Window, Args...>>(std::move(factory));
        else
            m_factories.erase(key);
    }

    // The factory of the name and signature, or null. Shared, so a factory that replaces itself while it runs
    // stays alive until it returns.
    template <typename Window, typename... Args>
    std::shared_ptr<const Factory<Window, Args...>> find(const QString &name) const
    {
        const auto found = m_factories.find(keyOf<Factory<Window, Args...>>(name));
        if (found == m_factories.end())
            return nullptr;
        return std::static_pointer_cast<const Factory<Window, Args...>>(found->second);
    }

    // Logs a request that no library registered a factory for.
    static void logMissing(const QString &name);

private:
    using Key = std::pair<QString, std::type_index>;
    template <typename Signature> static Key keyOf(const QString &name)
    {
        return { name, std::type_index(typeid(Signature)) };
    }

    std::map<Key, std::shared_ptr<void>> m_factories;
};

// One request for a named window, a member of the window registry called like a member function:
// `registry->showSysinfoWnd(text)`. It answers with what the factory registered for it returns; with no factory
// (the window's library is not part of this build, or not set up yet) it logs the name and answers null. The
// request fixes the window's class and the arguments, so a misspelt request or a factory of another shape does
// not compile.
template <typename Window, typename... Args> class WndRequest
{
public:
    WndRequest(WndFactoryTable &table, const char *name)
        : m_table(table)
        , m_name(QString::fromLatin1(name))
    { }
    WndRequest(const WndRequest &) = delete;
    WndRequest &operator=(const WndRequest &) = delete;

    Window *operator()(Args... args) const
    {
        const auto factory = m_table.template find<Window, Args...>(m_name);
        if (!factory) {
            WndFactoryTable::logMissing(m_name);
            return nullptr;
        }
        return (*factory)(std::forward<Args>(args)...);
    }

    // Registers how the request is answered; the library that holds the window's class calls it at start-up.
    // An empty factory takes the answer back.
    void setFactory(WndFactoryTable::Factory<Window, Args...> factory) const
    {
        m_table.template set<Window, Args...>(m_name, std::move(factory));
    }
    bool hasFactory() const { return m_table.template find<Window, Args...>(m_name) != nullptr; }

    // The registry name of the window.
    const QString &name() const { return m_name; }

private:
    WndFactoryTable &m_table;
    const QString m_name;
};
