// A length expression, a pattern and a value through the column format rules.
// The input is "longitud\npatron\nvalue" (missing parts are empty). Checks:
// parse and check never fail badly; parsing ignores surrounding blanks; and a
// column's pattern rule accepts exactly what QRegExp's exactMatch accepts
// (patterns with groups or back references are left out of that comparison,
// since QRegExp itself may take very long on them).
#include "fuzzsupport.h"

#include "validator/lengthrules.h"

#include <QRegExp>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

bool hasBackReference(const QString &pattern)
{
    for (int i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('\\')) {
            if (pattern.at(i + 1).unicode() >= '1' && pattern.at(i + 1).unicode() <= '9')
                return true;
            ++i;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zelfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QStringList parts = input.split(QLatin1Char('\n'));
    const QString expression = parts.value(0);
    const QString pattern = parts.value(1);
    const QString value = parts.value(2);

    LengthSpec spec;
    const bool parsed = spec.parse(expression);
    const bool accepted = spec.check(value);
    if (!parsed && (spec.kind != LengthSpec::Unset || accepted))
        std::abort(); // a failed parse rejects every value
    LengthSpec padded;
    if (padded.parse(QStringLiteral(" \t") + expression + QStringLiteral(" ")) != parsed || padded.kind != spec.kind
        || padded.n != spec.n || padded.m != spec.m || padded.lower != spec.lower || padded.upper != spec.upper)
        std::abort();
    if (spec.check(value) != accepted)
        std::abort();

    const PatternRule rule(pattern);
    const bool matched = rule.matches(value);
    if (pattern.size() <= 64 && value.size() <= 80 && !pattern.contains(QLatin1Char('('))
        && !hasBackReference(pattern)) {
        const QRegExp reference(pattern);
        const bool expected = pattern.isEmpty() || (reference.isValid() && QRegExp(pattern).exactMatch(value));
        if (matched != expected) {
            std::fprintf(stderr, "pattern %s value %s: rule %d, QRegExp %d\n", qPrintable(pattern), qPrintable(value),
                         int(matched), int(expected));
            std::abort();
        }
    }
    return 0;
}
