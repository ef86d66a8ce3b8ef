#pragma once

#include <QString>
#include <QStringList>

// The zelctl commands. Each takes its own argument list (the first element
// being "zelctl <command>"), parses it with its own usage text and returns
// the exit status (cli.h).

namespace zelctl {

int validateCommand(const QStringList &arguments);
int statusCommand(const QStringList &arguments);
int resultCommand(const QStringList &arguments);
int cancelCommand(const QStringList &arguments);
int releaseCommand(const QStringList &arguments);
int digestCommand(const QStringList &arguments);
int identifyCommand(const QStringList &arguments);
int shutdownCommand(const QStringList &arguments);

struct Command {
    const char *name;
    const char *summary;
    int (*run)(const QStringList &arguments);
};

// Every command, in the order the general help lists them.
const Command *commands(int *count);

} // namespace zelctl
