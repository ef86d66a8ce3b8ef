#pragma once

#include "rules/record.h"
#include "rules/ruleargs.h"
#include "rules/ruleresult.h"

#include <QString>

using FieldFunction = RuleResult (*)(const FieldArguments &args);
using BookFunction = RuleResult (*)(const Record &record, const BookArguments &args);

struct FieldFunctionEntry {
    const char *name;
    FieldFunction function;
};

struct BookFunctionEntry {
    const char *name;
    BookFunction function;
};

// The registries are constant tables fixed at build time, in lookup order.
// Lookup compares names exactly and case-sensitively in registration order;
// an empty or unknown name gives nullptr, which callers treat as "no rule".
// Safe to call from any thread.
FieldFunction findFieldFunction(const QString &name);
BookFunction findBookFunction(const QString &name);

// The registered entries, in registration order (for tests and tools).
int fieldFunctionCount();
const FieldFunctionEntry &fieldFunctionAt(int index);
int bookFunctionCount();
const BookFunctionEntry &bookFunctionAt(int index);
