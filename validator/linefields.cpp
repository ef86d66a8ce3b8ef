#include "validator/linefields.h"

#include <cstring>

namespace {

// Whether the code units [begin, end) are their own QString::simplified():
// no blank at either end, and no blank inside but single spaces. Blanks are
// those of QChar::isSpace.
bool isSimplified(const QChar *begin, const QChar *end)
{
    bool afterBlank = true; // a blank at the start is not allowed
    for (const QChar *p = begin; p < end; ++p) {
        const ushort u = p->unicode();
        const bool blank = u < 128 ? (u == ' ' || (u >= '\t' && u <= '\r')) : p->isSpace();
        if (blank) {
            if (afterBlank || u != ' ')
                return false;
            afterBlank = true;
        } else {
            afterBlank = false;
        }
    }
    return !afterBlank || begin == end;
}

} // namespace

void LineFields::set(const char *bytes, int size)
{
    int length = size;
    const void *nul = std::memchr(bytes, '\0', size_t(length));
    if (nul)
        length = int(static_cast<const char *>(nul) - bytes);
    else if (length > 0 && bytes[length - 1] == '\n')
        --length; // a "\r" before it stays: blank, and after the last "|"
    bool ascii = true;
    for (int i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        m_text.resize(length);
        QChar *out = m_text.data();
        for (int i = 0; i < length; ++i)
            out[i] = QChar(ushort(static_cast<unsigned char>(bytes[i])));
    } else {
        m_text = QString::fromUtf8(bytes, length);
    }
    m_bars.resize(0);
    const QChar *text = m_text.constData();
    const int count = m_text.size();
    for (int i = 0; i < count; ++i) {
        if (text[i].unicode() == '|')
            m_bars.append(i);
    }
}

void LineFields::field(int n, QString *value) const
{
    const int begin = n == 1 ? 0 : m_bars.at(n - 2) + 1;
    const int end = m_bars.at(n - 1);
    const QChar *text = m_text.constData();
    if (isSimplified(text + begin, text + end))
        value->setUnicode(text + begin, end - begin);
    else
        *value = QString(text + begin, end - begin).simplified();
}
