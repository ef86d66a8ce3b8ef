#pragma once

#include "serviceclient.h"

#include <QString>

// What the commands that name a job by its key share.

namespace zelctl {

// Sends `command` with `key`. Returns -1 when the reply is "00" (the caller
// goes on with *reply), else the exit status after printing why: 2 for an
// unknown job or a refused request, 3 when the service is not reachable.
int sendJobRequest(const QString &command, const QString &key, Reply *reply);

} // namespace zelctl
