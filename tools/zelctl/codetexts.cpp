/*
 * Maps the numeric codes that the service and its runs report to short English texts for display.
 * There is one lookup table per kind of code: run codes for records and columns are keyed by
 * integer, while load-time codes of a job description and protocol reply codes are keyed by their
 * text. Each table is a function-local static built on first call. A code absent from its table
 * yields an empty string, and callers then show the bare code.
 */
#include "codetexts.h"

#include <QHash>

namespace zelctl {

QString runCodeText(int code)
{
    // Keys are run codes as numbers, so a code such as "003" reaches entry 3 once converted with
    // toInt. Gaps such as 5 and 9 have no text.
    static const QHash<int, QString> kTexts = {
        {1, QStringLiteral("field count below the column count or above the maximum field count")},
        {2, QStringLiteral("empty value in a mandatory column")},
        {3, QStringLiteral("value does not match the column's pattern")},
        {4, QStringLiteral("value length does not fit the column's length")},
        {6, QStringLiteral("value not in the column's lookup table")},
        {7, QStringLiteral("value is not the previous record's value plus one")},
        {8, QStringLiteral("record key already seen (duplicate record)")},
        {10, QStringLiteral("more than 1000 errors; validation stopped after this record")},
        {32, QStringLiteral("a key column failed a check or holds its empty marker; key not stored")},
        {40, QStringLiteral("field count differs from the first record's")},
        {44, QStringLiteral("the ledger was not read to its end")},
    };
    // QHash::value returns a default-constructed, empty QString for an unknown code, for example
    // 5.
    return kTexts.value(code);
}

QString loadCodeText(const QString &code)
{
    // Keyed by the exact code text, not a number, so "0900" or " 900" find nothing.
    static const QHash<QString, QString> kTexts = {
        {QStringLiteral("900"), QStringLiteral("the job description is not valid JSON (nor Base64 of JSON)")},
        {QStringLiteral("901"), QStringLiteral("\"codigo\" (the book code) is missing or empty")},
        {QStringLiteral("902"), QStringLiteral("\"periodo\" (the period) is missing or empty")},
        {QStringLiteral("903"), QStringLiteral("\"path\" (the ledger path) is missing or empty")},
        {QStringLiteral("904"), QStringLiteral("\"ncolumnas\" is missing or below 1")},
        {QStringLiteral("905"), QStringLiteral("the number of \"columnas\" differs from \"ncolumnas\"")},
        {QStringLiteral("906"), QStringLiteral("the ledger file cannot be opened")},
        {QStringLiteral("907"), QStringLiteral("the ledger file is empty")},
        {QStringLiteral("908"), QStringLiteral("the temporary key database cannot be created")},
        {QStringLiteral("909"), QStringLiteral("a column's \"longitud\" is not a valid length expression")},
        {QStringLiteral("910"), QStringLiteral("the ledger file cannot be opened (its path has 251 characters or more)")},
    };
    return kTexts.value(code);
}

QString replyCodeText(const QString &code)
{
    // Only these four replies have texts; any other code, including "00", maps to empty.
    static const QHash<QString, QString> kTexts = {
        {QStringLiteral("94"), QStringLiteral("the service could not carry out the command")},
        {QStringLiteral("95"), QStringLiteral("the request lacks its value")},
        {QStringLiteral("96"), QStringLiteral("the service does not know the command")},
        {QStringLiteral("98"), QStringLiteral("no job with this key on the service")},
    };
    return kTexts.value(code);
}

} // namespace zelctl
