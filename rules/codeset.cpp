/*
 * Finds codes that have no bit by walking the set's space-separated list text, one code at a time.
 */
#include "rules/codeset.h"

bool CodeSet::containsOther(QStringView text) const
{
    const qsizetype size = text.size();
    if (size == 0)
        return false;
    const char *p = m_list;
    while (*p != '\0') {
        if (*p == ' ') {
            ++p;
            continue;
        }
        const char *start = p;
        while (*p != '\0' && *p != ' ')
            ++p;
        // Only a listed code of the text's length can match; runs of spaces between codes are
        // skipped.
        if (p - start == size) {
            qsizetype i = 0;
            while (i < size && text[i].unicode() == char16_t(static_cast<unsigned char>(start[i])))
                ++i;
            if (i == size)
                return true;
        }
    }
    return false;
}
