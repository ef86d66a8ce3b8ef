#include "validator/columnchecker.h"

namespace {

const QString kTable034 = QStringLiteral("034");

} // namespace

void RecordFindings::addRuleErrors(const RuleResult &result, int defaultColumn)
{
    for (const RuleError &error : result.errors) {
        const int column = error.col != 0 ? error.col : defaultColumn;
        m_errors.push_back(RuleError{error.code, column,
                                     error.code == kDescribedErrorCode ? error.des : QString()});
    }
}

// The field function; false when it found errors, which join the findings.
bool ColumnChecker::checkFunction(int j, const ColumnDefinition &column, const QString &value,
                                  RecordFindings &findings) const
{
    const RuleResult result = column.function(FieldArguments{value});
    if (!result.hasErrors())
        return true;
    findings.addRuleErrors(result, j);
    return false;
}

// Table "034" holds "<previous column>_<book>_<value>" texts; on column 1,
// which has no previous column, the previous value counts as empty, so the
// looked-up text is "_<book>_<value>". A previous value "09" needs no lookup.
bool ColumnChecker::foundIn034(int j, const QString &value, const QString *values) const
{
    const QString previous = j > 1 ? values[j - 2] : QString();
    if (previous == QLatin1String("09"))
        return true;
    const auto table = m_settings->tables.constFind(kTable034);
    return table != m_settings->tables.constEnd()
        && table->contains(previous + QLatin1Char('_') + m_settings->bookCode + QLatin1Char('_') + value);
}

// False (and error 7) when the value is not the previous one plus 1.
bool ColumnChecker::checkCorrelative(int j, const QString &value, ColumnTally &tally, RecordFindings &findings) const
{
    bool inOrder = true;
    if (!tally.previousValue.isEmpty()
        && value.toLongLong(nullptr, 10) != tally.previousValue.toLongLong(nullptr, 10) + 1) {
        findings.add(kCorrelativeBreak, j);
        inOrder = false;
    }
    // A deep copy: the value refers to the line, which the next record replaces.
    tally.previousValue = QString(value.constData(), value.size());
    return inOrder;
}
