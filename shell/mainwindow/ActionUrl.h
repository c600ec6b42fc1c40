#pragma once

#include <QString>

#include <cstdint>

// One action link as it arrives from the command line, a second start or a page:
// "url=zelaudio://action=<name>?key=value;key=value" (or "<name>/?..."). The action name and the prefix
// compare without regard to case; each value runs to the next ";" or to the end of the text.
class ActionUrl
{
public:
    enum class Action { None, EnterZone, Subscribe, Unsubscribe };

    // The action the text names, and the parameter text after its prefix; None when no prefix matches.
    static ActionUrl parse(const QString &text);

    Action action() const { return m_action; }
    QString parameters() const { return m_parameters; }

    // The value of the parameter whose whole key is `key` (without regard to case), the first one that
    // appears; a null string when there is none. A key that only contains `key` ("myzoneid") does not count.
    QString value(const QString &key) const;
    // The value of the key read as a decimal number: leading blanks and one sign allowed, digits up to the
    // first other character, 0 without digits or without the key. False when it does not fit the range
    // [0, max] (a negative number or an overflow), so a damaged link never picks a wrong room or user.
    bool number(const QString &key, uint64_t max, uint64_t *result) const;

private:
    Action m_action = Action::None;
    QString m_parameters;
};
