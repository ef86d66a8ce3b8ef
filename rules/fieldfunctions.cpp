#include "rules/fieldfunctions.h"

#include "rules/record.h"

namespace {

inline bool startsWithMinus(const QString &value)
{
    return !value.isEmpty() && value.at(0) == QLatin1Char('-');
}

// Whether `value` is exactly one of the one-character codes in `codes`.
inline bool isOneOf(const QString &value, QLatin1String codes)
{
    if (value.size() != 1)
        return false;
    const QChar c = value.at(0);
    for (const char code : codes) {
        if (c == QLatin1Char(code))
            return true;
    }
    return false;
}

RuleResult indicatorResult(const FieldArguments &args, QLatin1String codes)
{
    RuleResult result;
    if (!isOneOf(args.data, codes))
        result.addError(14);
    return result;
}

} // namespace

RuleResult fcIniciaAMC(const FieldArguments &args)
{
    RuleResult result;
    const QString &value = args.data;
    const QChar first = value.isEmpty() ? QChar() : value.at(0);
    if (first != QLatin1Char('A') && first != QLatin1Char('M') && first != QLatin1Char('C'))
        result.addError(5);
    return result;
}

RuleResult fcFecha(const FieldArguments &args)
{
    RuleResult result;
    if (!readDate(args.data).isValid())
        result.addError(13);
    return result;
}

RuleResult fcPositivo(const FieldArguments &args)
{
    RuleResult result;
    const QString value = args.data.trimmed();
    if (value.isEmpty())
        return result;
    if (startsWithMinus(value) || readNumber(value) < 0.0)
        result.addError(28);
    return result;
}

RuleResult fcNegativo(const FieldArguments &args)
{
    RuleResult result;
    const QString value = args.data.trimmed();
    if (value.isEmpty())
        return result;
    const double number = readNumber(value);
    if (number != 0.0) {
        if (number > 0.0)
            result.addError(30);
    } else if (startsWithMinus(value)) {
        result.addError(30);
    }
    return result;
}

RuleResult fcSoloPositivo(const FieldArguments &args)
{
    RuleResult result;
    if (!(readNumber(args.data) > 0.0))
        result.addError(35);
    return result;
}

RuleResult fcIndicador(const FieldArguments &args)
{
    return indicatorResult(args, QLatin1String("189"));
}

RuleResult fcIndicadorVenta(const FieldArguments &args)
{
    return indicatorResult(args, QLatin1String("01289"));
}

RuleResult fcIndicadorCompra(const FieldArguments &args)
{
    return indicatorResult(args, QLatin1String("01679"));
}
