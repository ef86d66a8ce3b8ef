// Random records through every registered book function and field function.
// The first byte chooses the function (book functions first, then field
// functions); the bytes up to the first line end are the job period; the
// rest is the record, split on "|" into trimmed column values as the engine
// stores them. A field function is called with every value in turn. Checks
// the calling contract: the error count equals the error list, and columns
// are never negative.
#include "fuzzsupport.h"

#include "rules/registry.h"

#include <QStringList>
#include <QVector>

#include <cstdlib>

namespace {

void checkResult(const RuleResult &result)
{
    if (result.errorCount != result.errors.size() || result.state7Count < 0)
        std::abort();
    for (const RuleError &error : result.errors) {
        if (error.col < 0 || error.code < 0 || (error.code == kDescribedErrorCode) == error.des.isEmpty())
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zelfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int functions = bookFunctionCount() + fieldFunctionCount();
    const int chosen = data[0] % functions;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const int lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString periodo = lineEnd < 0 ? QString() : text.left(lineEnd);
    const QString recordText = lineEnd < 0 ? text : text.mid(lineEnd + 1);
    const QStringList parts = recordText.split(QLatin1Char('|'));
    QVector<QString> values;
    values.reserve(parts.size());
    for (const QString &part : parts)
        values.append(part.trimmed());

    if (chosen < bookFunctionCount()) {
        const BookFunctionEntry &entry = bookFunctionAt(chosen);
        const BookArguments arguments{periodo, QStringLiteral("/ledgers/LE2010006660320240100080100001111.txt"),
                                      QStringLiteral("20100066603"), int(data[0] >> 7)};
        checkResult(entry.function(Record(values), arguments));
    } else {
        const FieldFunctionEntry &entry = fieldFunctionAt(chosen - bookFunctionCount());
        for (const QString &value : values)
            checkResult(entry.function(FieldArguments{value}));
    }
    return 0;
}
