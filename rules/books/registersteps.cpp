/*
 * Implements the shared register steps by composing the generic checks with the general receipt
 * rule. Each step reads the given record columns and appends to the caller's result. Later checks
 * run only when an earlier one passes: secondDate compares a date only after requireDate or a
 * non-blank test, and noteReference checks the referenced receipt only once its type is given.
 */
#include "rules/books/registersteps.h"

#include "rules/books/receipts.h"
#include "rules/checks.h"
#include "rules/textchecks.h"

bool requireDate(RuleResult &result, const Record &record, int column)
{
    return checkRequiredNotEqual(result, record, column, kNoDate);
}

void dateWithinMonthAfterPeriods(RuleResult &result, const BookFrame &frame, int column)
{
    static const QString afterJobPeriod =
        QStringLiteral("La fecha debe ser menor o igual al mes siguiente del periodo informado");
    static const QString afterRecordPeriod =
        QStringLiteral("La fecha debe ser menor o igual al mes siguiente del periodo señalado en el campo 1");
    // The two comparisons are independent, so a date past both periods gets both described errors.
    if (!checkDateNotAfterPeriod(result, frame.record(), column, frame.jobPeriod(), true, false))
        result.addDescribedError(afterJobPeriod, column);
    if (!checkDateNotAfterPeriod(result, frame.record(), column, frame.period(), true, false))
        result.addDescribedError(afterRecordPeriod, column);
}

void secondDate(RuleResult &result, const BookFrame &frame, int column, bool required)
{
    // A blank optional date is skipped with no finding, while a required one that fails
    // requireDate skips both comparisons.
    const bool compare = required ? requireDate(result, frame.record(), column)
                                  : !isBlank(frame.record().text(column));
    if (compare)
        dateWithinMonthAfterPeriods(result, frame, column);
}

bool finalNumberOfRange(RuleResult &result, const Record &record, const RegisterColumns &columns,
                        const CodeSet &rangeTypes)
{
    // An empty final number gives false and adds nothing, so the caller never rechecks it.
    if (record.text(columns.finalNumber).isEmpty())
        return false;
    // A non-range type stops here, before the integer check.
    if (!rangeTypes.contains(record.text(columns.type)))
        return failWith(result, 5, columns.finalNumber);
    checkNoNegativeInteger(result, record, columns.finalNumber);
    return true;
}

void counterpartyDocument(RuleResult &result, const Record &record, const RegisterColumns &columns, bool relaxed)
{
    if (relaxed) {
        if (!record.text(columns.docType).isEmpty() || !record.text(columns.docNumber).isEmpty())
            checkIdentityDocument(result, record, columns.docType, columns.docNumber);
        return;
    }
    const bool typeGiven = checkRequiredNotEqual(result, record, columns.docType, "");
    const bool typeZero = record.is(columns.docType, QLatin1String("0"));
    // Type "0" counts as given, so it gets error 58 here rather than error 25.
    if (typeGiven && typeZero)
        result.addError(58, columns.docType);
    const bool numberGiven = checkRequiredNotEqual(result, record, columns.docNumber, "-");
    checkRequiredNotEqual(result, record, columns.name, "-");
    // For example, type "0" with number "-" gives error 58 and no document check, since neither
    // condition holds.
    if (numberGiven || (typeGiven && !typeZero))
        checkIdentityDocument(result, record, columns.docType, columns.docNumber);
}

void noteReference(RuleResult &result, const Record &record, const RegisterColumns &columns)
{
    const bool typeGiven = checkRequiredNotEqual(result, record, columns.referenceType, "-");
    checkRequiredNotEqual(result, record, columns.referenceSeries, "00");
    checkRequiredNotEqual(result, record, columns.referenceNumber, "-");
    if (typeGiven)
        checkReceipt(result, record, columns.referenceType, columns.referenceSeries, columns.referenceNumber);
}

void indicators(RuleResult &result, const Record &record, const IndicatorColumn *table, int count)
{
    // Seeding every key with 0 first keeps each key in the summary even when its column is empty
    // or invalid.
    for (int i = 0; i < count; ++i)
        result.addAggregate(table[i].key, 0);
    for (int i = 0; i < count; ++i) {
        const QString &value = record.text(table[i].column);
        if (value.isEmpty())
            continue;
        // Only the exact text "1" counts, adding 1 on top of the seeded 0.
        if (Record::equalsLatin1(value, QLatin1String("1")))
            result.addAggregate(table[i].key, 1);
        else
            result.addError(5, table[i].column);
    }
}
