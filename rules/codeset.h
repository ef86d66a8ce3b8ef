#pragma once

#include <QStringView>

#include <cstdint>

// A constant set of codes, written as one space-separated list
// (CodeSet("01 03 07")) and built at compile time, so a book keeps its code
// lists as constexpr (or function-local static const) values and nothing is
// built or allocated per record.
//
// Membership is an exact, case-sensitive test of the whole text. Two-digit
// codes (receipt types, states, operation types) are held as bits and found
// without a loop; any other code (office codes "019", statement items
// "1T020T") is found by a scan of the list text, which therefore must outlive
// the set: give it a string literal. An empty text is never a member.
// Re-entrant; all members are const.
class CodeSet {
public:
    constexpr CodeSet() = default;
    constexpr explicit CodeSet(const char *list);

    // Number of codes in the set (a code of digits listed twice counts once).
    constexpr int count() const { return m_count; }

    bool contains(QStringView text) const
    {
        const int index = bitIndex(text.data(), int(text.size()));
        if (index >= 0)
            return ((m_bits[index / 64] >> (index % 64)) & 1u) != 0;
        return m_hasOthers && containsOther(text);
    }

private:
    // The bit of a code of two digits (0 to 99, the most common, first), one
    // digit (100 to 109) or three digits (110 to 1109); -1 for any other code.
    template <typename Char>
    static constexpr int bitIndex(const Char *code, int size)
    {
        if (size == 2 && isDigit(code[0]) && isDigit(code[1]))
            return digitValue(code[0]) * 10 + digitValue(code[1]);
        if (size == 1 && isDigit(code[0]))
            return 100 + digitValue(code[0]);
        if (size == 3 && isDigit(code[0]) && isDigit(code[1]) && isDigit(code[2]))
            return 110 + digitValue(code[0]) * 100 + digitValue(code[1]) * 10 + digitValue(code[2]);
        return -1;
    }
    static constexpr int kBitWords = (110 + 1000 + 63) / 64;
    static constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }
    static constexpr bool isDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
    static constexpr int digitValue(char c) { return c - '0'; }
    static constexpr int digitValue(QChar c) { return c.unicode() - '0'; }
    // The scan of the list text for a code that is not two digits.
    bool containsOther(QStringView text) const;

    const char *m_list = "";
    std::uint64_t m_bits[kBitWords] = {};
    int m_count = 0;
    bool m_hasOthers = false;
};

// Defined after the class, where its helpers are complete for every compiler.
constexpr CodeSet::CodeSet(const char *list) : m_list(list)
{
    int i = 0;
    while (list[i] != '\0') {
        if (list[i] == ' ') {
            ++i;
            continue;
        }
        int end = i;
        while (list[end] != '\0' && list[end] != ' ')
            ++end;
        const int index = bitIndex(list + i, end - i);
        if (index >= 0) {
            const std::uint64_t bit = std::uint64_t(1) << (index % 64);
            if ((m_bits[index / 64] & bit) == 0) {
                m_bits[index / 64] |= bit;
                ++m_count;
            }
        } else {
            m_hasOthers = true;
            ++m_count;
        }
        i = end;
    }
}
