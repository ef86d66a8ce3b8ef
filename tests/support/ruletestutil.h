#pragma once

#include "rules/ruleresult.h"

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
