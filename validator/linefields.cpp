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

// Whether the `length` bytes hold no byte of 0x80 or above.
bool isAscii(const char *bytes, int length)
{
    int i = 0;
#ifdef __SSE2__
    __m128i any = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i)));
    if (_mm_movemask_epi8(any) != 0)
        return false;
#endif
    unsigned char high = 0;
    for (; i < length; ++i)
        high |= static_cast<unsigned char>(bytes[i]);
    return high < 0x80;
}

// The `length` ASCII bytes as as many UTF-16 code units.
void widen(const char *bytes, int length, QChar *out)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_unpacklo_epi8(block, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i + 8), _mm_unpackhi_epi8(block, zero));
    }
#endif
    for (; i < length; ++i)
        out[i] = QChar(ushort(static_cast<unsigned char>(bytes[i])));
}

// The separators of an ASCII line, and the parts that are not their own
// simplified form: a blank (a byte up to " "; NUL cannot be here) makes its
// part irregular unless it is a single space between two characters that
// are neither blanks nor separators. Returns the number of separators.
int scanAscii(const char *bytes, int length, int *bars, char *blankParts)
{
    int count = 0;
    const auto edge = [bytes, length](int k) { // blank, separator, or outside the line
        if (k < 0 || k >= length)
            return true;
        const unsigned char c = static_cast<unsigned char>(bytes[k]);
        return c <= ' ' || c == '|';
    };
    bool irregular = false;
    int i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time: masks of the separators, blanks and spaces
    // (all bytes are below 0x80 here, so signed compares are right), the
    // irregular blanks from them, then the separators in order.
    const __m128i bar = _mm_set1_epi8('|');
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i aboveBlank = _mm_set1_epi8(' ' + 1);
    for (; i + 16 <= length; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        unsigned barBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, bar)));
        const unsigned blanks = unsigned(_mm_movemask_epi8(_mm_cmplt_epi8(block, aboveBlank)));
        unsigned odd = 0; // irregular blanks of this block
        if (blanks != 0) {
            const unsigned spaces = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, space)));
            const unsigned edges = blanks | barBits;
            const unsigned before = (edges << 1) | (edge(i - 1) ? 1u : 0u);
            const unsigned after = (edges >> 1) | (edge(i + 16) ? 0x8000u : 0u);
            odd = (blanks & ~spaces) | (spaces & (before | after));
        }
        if (barBits == 0) {
            irregular = irregular || odd != 0;
            continue;
        }
        unsigned done = 0; // bits below the last bar taken
        while (barBits != 0) {
            const int bit = __builtin_ctz(barBits);
            const unsigned below = (1u << bit) - 1;
            irregular = irregular || (odd & below & ~done) != 0;
            bars[count] = i + bit;
            blankParts[count++] = irregular;
            irregular = false;
            done = below | (1u << bit);
            barBits &= barBits - 1;
        }
        irregular = (odd & ~done) != 0;
    }
#endif
    for (; i < length; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b == '|') {
            bars[count] = i;
            blankParts[count++] = irregular;
            irregular = false;
        } else if (b <= ' ') {
            irregular = irregular || b != ' ' || edge(i - 1) || edge(i + 1);
        }
    }
    return count;
}

// The same for a decoded line that was not ASCII, by the code units.
int scanDecoded(const QString &line, int *bars, char *blankParts)
{
    const QChar *text = line.constData();
    const int units = line.size();
    int count = 0;
    int partStart = 0;
    for (int i = 0; i < units; ++i) {
        if (text[i].unicode() == '|') {
            bars[count] = i;
            blankParts[count++] = !isSimplified(text + partStart, text + i);
            partStart = i + 1;
        }
    }
    return count;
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
    // Room for a separator at every position, so the scans store without a
    // capacity check.
    if (int(m_bars.size()) < length + 1) {
        m_bars.resize(size_t(length) + 1);
        m_blankParts.resize(size_t(length) + 1);
    }
    if (isAscii(bytes, length)) {
        m_text.resize(length);
        widen(bytes, length, m_text.data());
        m_count = scanAscii(bytes, length, m_bars.data(), m_blankParts.data());
    } else {
        m_text = QString::fromUtf8(bytes, length);
        m_count = scanDecoded(m_text, m_bars.data(), m_blankParts.data());
    }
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
