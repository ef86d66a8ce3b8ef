/*
 * Builds the protocol's pipe-separated replies and tests whether a split request carries a value
 * field.
 */
#include "service/reply.h"

QString composeReply(const QString &code, const QString &a, const QString &b)
{
    QString reply = code.trimmed();
    if (a.isEmpty())
        return reply;
    reply += QLatin1Char('|') + a.trimmed();
    if (!b.isEmpty())
        reply += QLatin1Char('|') + b.trimmed();
    return reply;
}

bool hasValue(const QStringList &fields)
{
    return fields.size() >= 2;
}
