#pragma once

#include "rules/record.h"
#include "rules/ruleresult.h"

#include <QString>

// Receipt-type, series and number rules shared by the purchase and sales
// registers and several general books. Each reads the trimmed texts of the
// given 1-based columns, appends its findings to `result` and returns true
// when the receipt is acceptable. Re-entrant; constant tables only.

// General rule: series present when the type needs one (51), number present
// unless the type is "96" (52), series and number shape by type group
// (codes 4, 5, 6 at the series or number column), number form (3, 5 at the
// number column); an unknown type gets "Tipo de comprobante no valido" at
// `typeColumn`.
bool checkReceipt(RuleResult &result, const Record &record, int typeColumn, int seriesColumn, int numberColumn);

// Purchase-register rule for book "080100", "080200" or "080300": the type must
// be allowed for the sub-book and for the state in `stateColumn` (described
// errors at `typeColumn`, each ending the rule), then the series and number
// rules with the purchase type groups ("Tipo de comprobante no valido para
// compras" for an unknown type).
bool checkPurchaseReceipt(RuleResult &result, const Record &record, int stateColumn, int typeColumn,
                          int seriesColumn, int numberColumn, const QString &bookCode);

// Sales-register rule for book "140100" or "140200": as checkPurchaseReceipt
// with the sales sub-book and state lists and type groups ("Tipo de
// comprobante no valido para ventas" for an unknown type).
bool checkSalesReceipt(RuleResult &result, const Record &record, int stateColumn, int typeColumn,
                       int seriesColumn, int numberColumn, const QString &bookCode);
