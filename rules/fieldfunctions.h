#pragma once

#include "rules/ruleargs.h"
#include "rules/ruleresult.h"

// The field functions a column may name in its "funcion" key. Each checks the
// trimmed value in args.data and returns at most one coded error at column 0.
RuleResult fcIniciaAMC(const FieldArguments &args);
RuleResult fcFecha(const FieldArguments &args);
RuleResult fcPositivo(const FieldArguments &args);
RuleResult fcNegativo(const FieldArguments &args);
RuleResult fcSoloPositivo(const FieldArguments &args);
RuleResult fcIndicador(const FieldArguments &args);
RuleResult fcIndicadorVenta(const FieldArguments &args);
RuleResult fcIndicadorCompra(const FieldArguments &args);
