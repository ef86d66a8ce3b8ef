#pragma once

#include <QString>

#include <vector>

// One ledger line cut into fields the way the record rules read it: decoded
// as UTF-8 up to its first NUL byte, simplified (blank runs made one space,
// ends trimmed), split on "|" keeping empty parts, each part trimmed; the
// part after the last "|" is no field. Since blanks never span a "|", a field
// is its raw part simplified, and most raw parts already are: those are
// taken as they are. The decoded line and the separator positions are kept
// between lines, so reading a line allocates nothing in the common case.
// Used by one thread at a time.
class LineFields {
public:
    // Takes the `size` bytes of one line; a line end at the end may be there
    // or not ("\n", or "\r\n" counted as "\n"), it never reaches a field.
    void set(const char *bytes, int size);
    // Number of "|" in the line (up to its first NUL).
    int fieldCount() const { return m_count; }
    // Field n (1-based, at most fieldCount()) into *value. The value most
    // often refers to the line's characters without a copy (QString raw
    // data): it and every copy of it are only valid until the next set() or
    // the end of this object; keep a deep copy of a value that must last.
    void field(int n, QString *value) const
    {
        const int begin = n == 1 ? 0 : m_bars[size_t(n - 2)] + 1;
        const int end = m_bars[size_t(n - 1)];
        // A part without blanks is taken as it is: the value refers to the
        // line's characters (no copy) and reads them only until the next set().
        if (!m_blankParts[size_t(n - 1)])
            value->setRawData(m_text.constData() + begin, end - begin);
        else
            blankField(begin, end, value);
    }

private:
    void blankField(int begin, int end, QString *value) const;

    QString m_text;      // the decoded line
    std::vector<int> m_bars;         // positions of the "|" in m_text (the first m_count)
    std::vector<char> m_blankParts;  // per field: whether it may not be its own simplified form
    int m_count = 0;                 // number of "|"
};
