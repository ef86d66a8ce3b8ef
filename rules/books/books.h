/*
 * Declares the book functions, one per book code, each taking one Record and its BookArguments and
 * returning a RuleResult. Because every function has the same signature, callers can hold any of
 * them as one function-pointer type. The names differ only in the six-digit code after "f", and
 * the codes are listed in ascending order. Their leading pairs run 01, 03, 04, 05, 06, 07, 08, 09,
 * 10, 12, 13 and 14, with several books under most pairs.
 */
#pragma once

#include "rules/record.h"
#include "rules/ruleargs.h"
#include "rules/ruleresult.h"

// Book functions: one per book code, named "f" + the code. Each checks one
// record whose column checks all passed and returns its errors and summary
// contributions. Re-entrant; no state.
RuleResult f010100(const Record &record, const BookArguments &args);
RuleResult f010200(const Record &record, const BookArguments &args);
RuleResult f030100(const Record &record, const BookArguments &args);
RuleResult f030200(const Record &record, const BookArguments &args);
RuleResult f030300(const Record &record, const BookArguments &args);
RuleResult f030400(const Record &record, const BookArguments &args);
RuleResult f030500(const Record &record, const BookArguments &args);
RuleResult f030600(const Record &record, const BookArguments &args);
RuleResult f030700(const Record &record, const BookArguments &args);
RuleResult f030800(const Record &record, const BookArguments &args);
RuleResult f030900(const Record &record, const BookArguments &args);
RuleResult f031100(const Record &record, const BookArguments &args);
RuleResult f031200(const Record &record, const BookArguments &args);
RuleResult f031300(const Record &record, const BookArguments &args);
RuleResult f031400(const Record &record, const BookArguments &args);
RuleResult f031500(const Record &record, const BookArguments &args);
// 031601 and 031602 are the only codes here that end in 01 and 02; every other function's code
// ends in 00.
RuleResult f031601(const Record &record, const BookArguments &args);
RuleResult f031602(const Record &record, const BookArguments &args);
RuleResult f031700(const Record &record, const BookArguments &args);
RuleResult f031800(const Record &record, const BookArguments &args);
RuleResult f031900(const Record &record, const BookArguments &args);
RuleResult f032000(const Record &record, const BookArguments &args);
RuleResult f032200(const Record &record, const BookArguments &args);
RuleResult f032300(const Record &record, const BookArguments &args);
RuleResult f032400(const Record &record, const BookArguments &args);
RuleResult f032500(const Record &record, const BookArguments &args);
RuleResult f040100(const Record &record, const BookArguments &args);
RuleResult f050100(const Record &record, const BookArguments &args);
RuleResult f050200(const Record &record, const BookArguments &args);
RuleResult f050300(const Record &record, const BookArguments &args);
RuleResult f050400(const Record &record, const BookArguments &args);
RuleResult f060100(const Record &record, const BookArguments &args);
RuleResult f070100(const Record &record, const BookArguments &args);
RuleResult f070300(const Record &record, const BookArguments &args);
RuleResult f070400(const Record &record, const BookArguments &args);
// 080100 here and 140100 further down match by name the only two book codes that zelbench accepts
// for its generated ledgers.
RuleResult f080100(const Record &record, const BookArguments &args);
RuleResult f080200(const Record &record, const BookArguments &args);
RuleResult f080300(const Record &record, const BookArguments &args);
RuleResult f090100(const Record &record, const BookArguments &args);
RuleResult f090200(const Record &record, const BookArguments &args);
RuleResult f100100(const Record &record, const BookArguments &args);
RuleResult f100200(const Record &record, const BookArguments &args);
RuleResult f100300(const Record &record, const BookArguments &args);
RuleResult f100400(const Record &record, const BookArguments &args);
RuleResult f120100(const Record &record, const BookArguments &args);
RuleResult f130100(const Record &record, const BookArguments &args);
RuleResult f140100(const Record &record, const BookArguments &args);
RuleResult f140200(const Record &record, const BookArguments &args);
