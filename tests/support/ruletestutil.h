#pragma once

#include "rules/registry.h"
#include "rules/ruleresult.h"

#include <QStringList>

#include <QString>
#include <QVector>

#include <initializer_list>
#include <utility>

// Compact text of a result's errors in order: "code@col" for coded errors and
// "666@col:message" for described ones, joined by ";" (empty when there are
// none). When errorCount disagrees with the number of entries, "#count=N" is
// appended so a table row comparing texts catches it.
QString ruleErrorsText(const RuleResult &result);

// Compact text of a result's aggregate entries in order: "key=valor" with the
// three-decimal text, joined by ";".
QString ruleAggregatesText(const RuleResult &result);

// Fields of one ledger line "a|b|c|": split at "|", each field trimmed, the
// empty text after the closing "|" dropped. Field 1 is at index 0.
QVector<QString> recordFields(const QString &line);

// A record of `count` empty fields with the given 1-based columns set, e.g.
// recordWith(10, {{6, "01"}, {7, "F001"}}). Columns beyond `count` extend it.
QVector<QString> recordWith(int count, std::initializer_list<std::pair<int, QString>> values);

// ---- Tables of book-function tests --------------------------------------------

// A book function with the name it is registered under.
struct NamedBook {
    const char *name;
    BookFunction function;
};

// The fields of a ledger line as recordFields() gives them, with the given
// 1-based columns replaced by values trimmed as the engine trims them;
// columns beyond the line extend it. E.g. bookFields(k010100, {{16, "7.25"}}).
using FieldChanges = std::initializer_list<std::pair<int, const char *>>;
QStringList bookFields(const char *line, FieldChanges changes = {});

// Runs the registered book function `name` ("f010100") on one record for
// taxpayer 20100066603, job period `periodo` and ledger `ledgerPath`; an empty
// result when no book function has that name.
RuleResult runNamedBook(const QString &name, const QString &periodo, const QStringList &values,
                        const QString &ledgerPath);

// The state counters of the books that count states 1, 8 and 9: all at zero,
// then state 1 counted once.
extern const char kCountersNone[];
extern const char kCounters1[];
// Descriptions of the checks the books share.
extern const QString kZero;
extern const QString kLaterThanJob;
extern const QString kLaterThanColumn1;
