#include "validator/linefields.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

inline bool isAsciiBlank(ushort u)
{
    return u == ' ' || (u >= '\t' && u <= '\r');
}

// Whether the code units [begin, end) are their own QString::simplified():
// no blank at either end, and no blank inside but single spaces. Blanks are
// those of QChar::isSpace.
bool isSimplified(const QChar *begin, const QChar *end)
{
    bool afterBlank = true; // a blank at the start is not allowed
    for (const QChar *p = begin; p < end; ++p) {
        const ushort u = p->unicode();
        const bool blank = u < 128 ? isAsciiBlank(u) : p->isSpace();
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
    if (length > 0 && bytes[length - 1] == '\n')
        --length; // a "\r" before it stays: blank, and after the last "|"
    const void *nul = length > 0 ? std::memchr(bytes, '\0', size_t(length)) : nullptr;
    if (nul)
        length = int(static_cast<const char *>(nul) - bytes);
    unsigned char high = 0;
    for (int i = 0; i < length; ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    // Room for a separator at every position, so the scans below store
    // without a capacity check.
    if (int(m_bars.size()) < length + 1) {
        m_bars.resize(size_t(length) + 1);
        m_blankParts.resize(size_t(length) + 1);
    }
    int *bars = m_bars.data();
    char *blankParts = m_blankParts.data();
    int count = 0;
    if (high < 0x80) {
        // ASCII: widen, then find the separators and the parts that hold a
        // blank (a byte up to " " other than NUL, which cannot be here).
        m_text.resize(length);
        QChar *out = m_text.data();
        for (int i = 0; i < length; ++i)
            out[i] = QChar(ushort(static_cast<unsigned char>(bytes[i])));
        bool blank = false;
        int i = 0;
#ifdef __SSE2__
        // Sixteen bytes at a time: a mask of the "|" and one of the blanks
        // (bytes up to " "; all bytes are below 0x80 here, so a signed
        // compare is right), then the set bits in order.
        const __m128i bar = _mm_set1_epi8('|');
        const __m128i aboveBlank = _mm_set1_epi8(' ' + 1);
        for (; i + 16 <= length; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
            unsigned barBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, bar)));
            const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(block, aboveBlank)));
            if (barBits == 0) {
                blank = blank || blanks != 0;
                continue;
            }
            unsigned done = 0; // bits below the last bar taken
            while (barBits != 0) {
                const int bit = __builtin_ctz(barBits);
                const unsigned below = (1u << bit) - 1;
                blank = blank || (blanks & below & ~done) != 0;
                bars[count] = i + bit;
                blankParts[count++] = blank;
                blank = false;
                done = below | (1u << bit);
                barBits &= barBits - 1;
            }
            blank = (blanks & ~done) != 0;
        }
#endif
        for (; i < length; ++i) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == '|') {
                bars[count] = i;
                blankParts[count++] = blank;
                blank = false;
            } else if (b <= ' ') {
                blank = true;
            }
        }
        m_count = count;
        return;
    }
    m_text = QString::fromUtf8(bytes, length);
    const QChar *text = m_text.constData();
    const int units = m_text.size(); // at most one per byte
    int partStart = 0;
    for (int i = 0; i < units; ++i) {
        if (text[i].unicode() == '|') {
            bars[count] = i;
            blankParts[count++] = !isSimplified(text + partStart, text + i);
            partStart = i + 1;
        }
    }
    m_count = count;
}

// A part that holds a blank: taken as it is when it is its own simplified
// form (single spaces between words), simplified into a value of its own otherwise.
void LineFields::blankField(int begin, int end, QString *value) const
{
    const QChar *text = m_text.constData();
    if (isSimplified(text + begin, text + end))
        value->setRawData(text + begin, end - begin);
    else
        *value = QString(text + begin, end - begin).simplified();
}
