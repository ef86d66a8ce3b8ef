#pragma once

#include <QString>

// Short texts for the codes that the service itself produces. The texts of
// the rule functions' codes belong to the host program, so those codes have
// no text here and are shown as codes.

namespace zelctl {

// Text of a record or column code of the run ("001".."044", as numbers 1,
// 2, 3, 4, 6, 7, 8, 10, 32, 40, 44); empty for any other code.
QString runCodeText(int code);

// Text of a load-time code of a job description ("900".."910"); empty for
// any other code.
QString loadCodeText(const QString &code);

// Text of a protocol reply code ("94", "95", "96", "98"); empty otherwise.
QString replyCodeText(const QString &code);

} // namespace zelctl
