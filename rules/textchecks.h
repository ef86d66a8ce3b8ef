#pragma once

#include <QChar>
#include <QStringView>

// Small tests of field texts that the rules share. All inline, allocation-free
// and re-entrant; "digit" and "letter" mean ASCII only.

inline bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

inline bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// Whether `test` holds for every character of the text (true for the empty text).
template <typename Test>
inline bool everyCharacter(QStringView text, Test test)
{
    for (const QChar c : text) {
        if (!test(c))
            return false;
    }
    return true;
}

// Whether the whole text matches "[0-9]+" (the empty text does not).
inline bool isAllDigits(QStringView text)
{
    return !text.isEmpty() && everyCharacter(text, [](QChar c) { return isAsciiDigit(c); });
}

// Whether the whole text matches "[A-Za-z0-9]+" (the empty text does not).
inline bool isAllAlnum(QStringView text)
{
    return !text.isEmpty() && everyCharacter(text, [](QChar c) { return isAsciiAlnum(c); });
}

// Whether the text is empty or white space only (any Unicode space).
inline bool isBlank(QStringView text)
{
    return everyCharacter(text, [](QChar c) { return c.isSpace(); });
}
