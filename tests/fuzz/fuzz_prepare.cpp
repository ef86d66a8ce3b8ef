// A job text through ZelValidator::prepare. The first byte chooses how the
// rest is taken: odd, as the Base64 job text a host sends (any bytes, Base64
// or not); even, as the JSON document, which the harness encodes in Base64.
// Files the job names are confined to the fuzz sandbox.
#include "fuzzsupport.h"

#include "service/jobtable.h"
#include "validator/zelvalidator.h"

#include <QFileInfo>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zelfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const QString jobText = (data[0] & 1) ? QString::fromUtf8(rest) : QString::fromLatin1(rest.toBase64());

    if (zelfuzz::jsonMayRepeatKey(zelfuzz::jobJsonBytes(jobText)))
        return 0;

    const QString key = JobTable::instance().newJob();
    QString keyDatabase;
    {
        ZelValidator validator(key, zelfuzz::confinedJobText(jobText), &JobTable::instance());
        const bool prepared = validator.prepare();
        const QString code = validator.errorCode();
        if (prepared != code.isEmpty())
            std::abort(); // success leaves no code, failure always one
        if (!prepared && !(code.size() == 3 && code >= QLatin1String("900") && code <= QLatin1String("910")))
            std::abort();
        keyDatabase = validator.keyDatabasePath();
        if (prepared && !QFileInfo::exists(keyDatabase))
            std::abort();
    }
    // The key database goes with the validator, prepared or not.
    if (!keyDatabase.isEmpty() && QFileInfo::exists(keyDatabase))
        std::abort();
    JobTable::instance().remove(key);
    return 0;
}
