#pragma once

#include <QString>
#include <QVector>

// One ledger line cut into fields the way the record rules read it: decoded
// as UTF-8 up to its first NUL byte, simplified (blank runs made one space,
// ends trimmed), split on "|" keeping empty parts, each part trimmed; the
// part after the last "|" is no field. Since blanks never span a "|", a field
// is its raw part simplified, and most raw parts already are: those are
// copied as they are. The decoded line and the separator positions are kept
// between lines, so reading a line allocates nothing in the common case.
// Used by one thread at a time.
class LineFields {
public:
    // Takes the `size` bytes of one line; a line end at the end may be there
    // or not ("\n", or "\r\n" counted as "\n"), it never reaches a field.
    void set(const char *bytes, int size);
    // Number of "|" in the line (up to its first NUL).
    int fieldCount() const { return m_bars.size(); }
    // Field n (1-based, at most fieldCount()) into *value, reusing its buffer.
    void field(int n, QString *value) const;

private:
    QString m_text;      // the decoded line
    QVector<int> m_bars; // positions of the "|" in m_text
};
