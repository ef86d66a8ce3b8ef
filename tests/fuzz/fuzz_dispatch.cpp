// A whole request text through the command dispatch, as a connection thread
// hands it over (UTF-8 up to the first NUL), with no socket. The job commands
// work on the process job table; "130" runs prepare and, when it succeeds,
// the whole job, on files kept inside the fuzz sandbox ("path" and
// "pathDovraZel" are confined; "180" digests a confined file).
#include "fuzzsupport.h"

#include "service/dispatch.h"

#include <QStringList>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zelfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString request = zelfuzz::requestText(data, size);
    QStringList fields = request.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    if (fields.size() >= 2 && fields.first() == QLatin1String("130")) {
        if (zelfuzz::jsonMayRepeatKey(zelfuzz::jobJsonBytes(fields.at(1))))
            return 0;
        fields[1] = zelfuzz::confinedJobText(fields.at(1));
        request = fields.join(QLatin1Char('|'));
    } else if (fields.size() >= 2 && fields.first() == QLatin1String("180")) {
        fields[1] = zelfuzz::confinedPath(fields.at(1));
        request = fields.join(QLatin1Char('|'));
    }

    const QString probe = zelfuzz::drawProbeKey();
    const QString reply = dispatchRequest(request, nullptr);
    zelfuzz::releaseKeysSince(probe);

    // Every reply is "NO-RETURN", "96", or a two-digit code, "|" and the
    // command field.
    if (reply == QLatin1String(kNoReturn) || reply == QLatin1String(kReplyUnknownCommand))
        return 0;
    if (reply.size() < 3 || reply.at(2) != QLatin1Char('|') || !reply.at(0).isDigit() || !reply.at(1).isDigit())
        std::abort();
    return 0;
}
