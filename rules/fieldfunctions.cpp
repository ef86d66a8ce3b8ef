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

// The sign rule of an amount column: an empty value passes; otherwise
// `wrongSign(value, number)` on the trimmed text and its number decides error `code`.
template <typename WrongSign>
RuleResult signResult(const FieldArguments &args, int code, WrongSign wrongSign)
{
    RuleResult result;
    const QString value = args.data.trimmed();
    if (!value.isEmpty() && wrongSign(value, readNumber(value)))
        result.addError(code);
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
    // A written minus is wrong even where the amount reads as zero.
    return signResult(args, 28, [](const QString &value, double number) {
        return startsWithMinus(value) || number < 0.0;
    });
}

RuleResult fcNegativo(const FieldArguments &args)
{
    // "-0.00" reads as zero but is still wrong here.
    return signResult(args, 30, [](const QString &value, double number) {
        return number != 0.0 ? number > 0.0 : startsWithMinus(value);
    });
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
