// Book functions of the inventory and balance book: the sub-books 030100 to
// 032500 (24 functions, 0316 in two parts). Every sub-book lists a statement or an account detail as at a closing
// date, so column 1 is a period with a real day, and that closing date must suit
// the occasion coded in the ledger's file name. The statement sub-books also sum
// their amounts by statement-item code.

#include "rules/books/books.h"

#include "rules/books/frame.h"
#include "rules/books/receipts.h"
#include "rules/checks.h"
#include "rules/codeset.h"

#include <QLatin1String>
#include <QString>

#include <cstddef>

namespace {

// ---------------------------------------------------------------------------
// Steps shared by the sub-books

// Closing-date period step: column 1 must be a real date (day required, never
// shifted) that matches the job period by state. Only when it passed, the
// closing date is checked against the occasion of the ledger path. Returns
// whether the period passed, so that the sub-book's own date checks may follow.
bool closingPeriod(RuleResult &result, const BookFrame &frame)
{
    if (!frame.monthlyPeriod(result, /*dayRequired=*/true, /*subtractDay=*/false))
        return false;
    frame.balanceDate(result);
    return true;
}

// Item-code prefix: when column 2 is "01", the item code in column 3 must begin
// with one of `firstCharacters`; error 29 at column 3 otherwise (an empty code
// included). Any other value in column 2 leaves the code unchecked.
void checkItemCodePrefix(RuleResult &result, const Record &record, const char *firstCharacters)
{
    if (!record.is(2, QLatin1String("01")))
        return;
    const QString &code = record.text(3);
    if (!code.isEmpty()) {
        for (const char *c = firstCharacters; *c; ++c) {
            if (code.at(0) == QLatin1Char(*c))
                return;
        }
    }
    result.addError(29, 3);
}

// The first group of `groups` whose code list holds `code`, or nullptr.
template <typename Group, std::size_t N>
const Group *groupOf(const QString &code, const Group (&groups)[N])
{
    for (const Group &group : groups) {
        if (group.codes.contains(code))
            return &group;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Account-detail sub-books (030300 to 030600, 031100 to 031400): a counterpart
// identified by its identity document, in 030600 a receipt, and one balance
// column written "0.00" when zero and summed under one key.

struct AccountDetailLayout {
    int stateColumn;
    int dateColumn;         // checked against the closing date; 0 = none
    int idTypeColumn;       // identity document type; its number follows in idNumberColumn
    int idNumberColumn;
    int receiptTypeColumn;  // receipt type, series and number in three columns; 0 = none
    int balanceColumn;
    QString balanceKey;
};

RuleResult accountDetailBook(const Record &record, const BookArguments &args, const AccountDetailLayout &layout)
{
    RuleResult result = BookFrame::newResult(1);
    const BookFrame frame(record, args, layout.stateColumn);
    if (closingPeriod(result, frame) && layout.dateColumn != 0)
        frame.dateNotAfterPeriod(result, layout.dateColumn);
    checkIdentityDocument(result, record, layout.idTypeColumn, layout.idNumberColumn);
    if (layout.receiptTypeColumn != 0)
        frame.receipt(result, layout.receiptTypeColumn, layout.receiptTypeColumn + 1, layout.receiptTypeColumn + 2);
    checkZeroFormat(result, record, layout.balanceColumn);
    result.addAggregate(layout.balanceKey, frame.amount(layout.balanceColumn));
    frame.addStateCounters(result);
    return result;
}

// ---------------------------------------------------------------------------
// Statement-item code groups

// Balance-sheet groups of 030100: each feeds its amount to both key sets.
struct StatementGroup {
    CodeSet codes;
    QString firstKey;
    QString secondKey;
};

const StatementGroup *balanceSheetGroupOf(const QString &code)
{
    static const StatementGroup kGroups[] = {
        {CodeSet("1T020T 1I020T 1C020T 1E02ST 1F2001 1D020T"),
         QStringLiteral("mto_activo_t1"), QStringLiteral("mto_activo_t")},
        {CodeSet("1T050T 1I040T 1C040T 1E0501 1F3101 1D040T"),
         QStringLiteral("mto_pasivo_t1"), QStringLiteral("mto_pasivo_t")},
        {CodeSet("1T07ST 1I07ST 1C07ST 1E0901 1F3306 1D07ST"),
         QStringLiteral("mto_patrimonio_t1"), QStringLiteral("mto_patrimonio_t")},
    };
    return groupOf(code, kGroups);
}

// Cash-flow groups of 031800: operating, investing and financing totals.
struct ItemGroup {
    CodeSet codes;
    QString key;
};

const ItemGroup *cashFlowGroupOf(const QString &code)
{
    static const ItemGroup kGroups[] = {
        {CodeSet("3I01ST 3C01ST 3E0301 3F0501 3D01ST"), QStringLiteral("mto_ctas_oper")},
        {CodeSet("3C02ST 3E0408 3F0701 3D02ST"), QStringLiteral("mto_ctas_ivers")},
        {CodeSet("3I02ST 3C03ST 3E0507 3F0901 3D03ST"), QStringLiteral("mto_ctas_financ")},
    };
    return groupOf(code, kGroups);
}

// Account groups of 031500: the balance, additions and deductions of the
// accounts 37xx go to the "_3" keys, those of the accounts 49xx to the "_4" keys.
struct AccountGroup {
    CodeSet codes;
    QString balanceKey;
    QString additionsKey;
    QString deductionsKey;
};

const AccountGroup *deferredTaxGroupOf(const QString &account)
{
    static const AccountGroup kGroups[] = {
        {CodeSet("3711 3712 3721 3722"),
         QStringLiteral("mto_sf_3"), QStringLiteral("mto_adi_3"), QStringLiteral("mto_ded_3")},
        {CodeSet("4911 4912 4921 4922"),
         QStringLiteral("mto_sf_4"), QStringLiteral("mto_adi_4"), QStringLiteral("mto_ded_4")},
    };
    return groupOf(account, kGroups);
}

// Sub-books 032400 and 032500: the item amount counts only for state "1".
RuleResult itemAmountBook(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(1);
    const BookFrame frame(record, args, 5);
    closingPeriod(result, frame);
    if (frame.stateIs(QLatin1String("1")))
        result.addAggregate(QStringLiteral("mto_rubro"), frame.amount(4));
    frame.addStateCounters(result);
    return result;
}

} // namespace

// ---------------------------------------------------------------------------
// The sub-books, in book-code order

// 030100, statement of financial position: item code in column 3, amount in column 4.
RuleResult f030100(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(9);
    const BookFrame frame(record, args, 5);
    closingPeriod(result, frame);
    checkItemCodePrefix(result, record, "1");

    const double amount = frame.amount(4);
    const StatementGroup *group = balanceSheetGroupOf(record.text(3));
    result.addAggregate(QStringLiteral("mto_activo_t1"), 0);
    result.addAggregate(QStringLiteral("mto_pasivo_t1"), 0);
    result.addAggregate(QStringLiteral("mto_patrimonio_t1"), 0);
    result.addAggregate(QStringLiteral("mto_total_t"), 0);
    StateCounters::standard().addZeros(result);
    result.addAggregate(QStringLiteral("mto_activo_t"), 0);
    result.addAggregate(QStringLiteral("mto_pasivo_t"), 0);
    result.addAggregate(QStringLiteral("mto_patrimonio_t"), 0);
    if (group)
        result.addAggregate(group->firstKey, amount);
    result.addAggregate(QStringLiteral("mto_total_t"), amount);
    StateCounters::standard().addCount(result, frame.stateText());
    if (group)
        result.addAggregate(group->secondKey, amount);
    return result;
}

// 030200: account in columns 3 and 4 ("99" in column 3 leaves column 4 "-"),
// debit 6 and credit 7, exactly one of them non-zero.
RuleResult f030200(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 8);
    closingPeriod(result, frame);
    checkRequiredNotEqual(result, record, 4, "");
    if (record.is(3, QLatin1String("99")) && !record.is(4, QLatin1String("-")))
        result.addError(5, 4);
    checkRequiredNotEqual(result, record, 6, "");
    checkRequiredNotEqual(result, record, 7, "");
    checkZeroFormat(result, record, 6);
    checkZeroFormat(result, record, 7);
    checkDebitXorCredit(result, record, 6, 7);
    frame.addStateCounters(result);
    return result;
}

namespace {

// The account-detail sub-books, in book-code order.
enum AccountDetailBook { k030300, k030400, k030500, k030600, k031100, k031200, k031300, k031400 };

const AccountDetailLayout &accountDetailLayout(AccountDetailBook book)
{
    static const QString finalBalance = QStringLiteral("mto_total_saldo_fin_t");
    static const QString balance = QStringLiteral("mto_saldo_t1");
    static const AccountDetailLayout layouts[] = {
        // state, date, document type and number, receipt type, balance
        {9, 7, 4, 5, 0, 8, finalBalance},   // 030300: counterpart 4 and 5, its date 7, final balance 8
        {9, 7, 4, 5, 0, 8, finalBalance},   // 030400: laid out as 030300
        {9, 7, 4, 5, 0, 8, finalBalance},   // 030500: laid out as 030300
        {12, 10, 4, 5, 7, 11, finalBalance}, // 030600: receipt 7 to 9, its date 10, final balance 11
        {10, 0, 5, 6, 0, 9, balance},       // 031100: counterpart 5 and 6, balance 9; no date
        {9, 6, 4, 5, 0, 8, balance},        // 031200: its date 6, balance 8
        {10, 6, 4, 5, 0, 9, balance},       // 031300: its date 6, balance 9
        {8, 0, 4, 5, 0, 7, finalBalance},   // 031400: final balance 7; no date
    };
    return layouts[book];
}

} // namespace

RuleResult f030300(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k030300));
}

RuleResult f030400(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k030400));
}

RuleResult f030500(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k030500));
}

RuleResult f030600(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k030600));
}

// 030700, stock: quantity in column 9, cost 10 and a further amount 11.
RuleResult f030700(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(2);
    const BookFrame frame(record, args, 12);
    closingPeriod(result, frame);
    checkZeroFormat(result, record, 10);
    checkZeroFormat(result, record, 11);
    result.addAggregate(QStringLiteral("cnt_existencia"), frame.amount(9));
    result.addAggregate(QStringLiteral("mto_costo_general_t"), frame.amount(10));
    frame.addStateCounters(result);
    return result;
}

// 030800, investments: titles in column 9, book value at cost 10, provision 11.
RuleResult f030800(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(4);
    const BookFrame frame(record, args, 12);
    closingPeriod(result, frame);
    checkIdentityDocument(result, record, 4, 5);
    checkZeroFormat(result, record, 10);
    checkZeroFormat(result, record, 11);
    result.addAggregate(QStringLiteral("cnt_titulos"), frame.amount(9));
    result.addAggregate(QStringLiteral("mto_val_libros_cto_t"), frame.amount(10));
    result.addAggregate(QStringLiteral("mto_val_libros_provis_t"), frame.amount(11));
    frame.addStateCounters(result);
    result.addAggregate(QStringLiteral("mto_valor_libro_neto_t"), frame.absSum({10, 11}));
    return result;
}

// 030900, intangible assets: date in column 4, book value 7, amortisation 8.
RuleResult f030900(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(3);
    const BookFrame frame(record, args, 9);
    if (closingPeriod(result, frame))
        frame.dateNotAfterPeriod(result, 4);
    checkZeroFormat(result, record, 7);
    checkZeroFormat(result, record, 8);
    result.addAggregate(QStringLiteral("mto_val_cont_intangible_t"), frame.amount(7));
    result.addAggregate(QStringLiteral("mto_val_cont_amortiz_t"), frame.amount(8));
    frame.addStateCounters(result);
    result.addAggregate(QStringLiteral("mto_neto_intan_t"), frame.absSum({7, 8}));
    return result;
}

RuleResult f031100(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k031100));
}

RuleResult f031200(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k031200));
}

RuleResult f031300(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k031300));
}

RuleResult f031400(const Record &record, const BookArguments &args)
{
    return accountDetailBook(record, args, accountDetailLayout(k031400));
}

// 031500: receipt in columns 4 to 6, account in column 7, balance 9,
// additions 10, deductions 11.
RuleResult f031500(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(13);
    const BookFrame frame(record, args, 12);
    closingPeriod(result, frame);
    frame.receipt(result, 4, 5, 6);
    checkZeroFormat(result, record, 9);
    checkZeroFormat(result, record, 10);
    checkZeroFormat(result, record, 11);

    const bool stateOne = frame.stateIs(QLatin1String("1"));
    result.addAggregate(QStringLiteral("mto_total_saldo_fin_t"), frame.amount(9));
    if (stateOne) {
        result.addAggregate(QStringLiteral("cnt_reg_sf_e1"), 1);
        result.addAggregate(QStringLiteral("cnt_reg_adi_e1"), 1);
        result.addAggregate(QStringLiteral("cnt_reg_ded_e1"), 1);
    }
    result.addAggregate(QStringLiteral("mto_sf_3"), 0);
    result.addAggregate(QStringLiteral("mto_sf_4"), 0);
    result.addAggregate(QStringLiteral("mto_adi_3"), 0);
    result.addAggregate(QStringLiteral("mto_adi_4"), 0);
    result.addAggregate(QStringLiteral("mto_ded_3"), 0);
    result.addAggregate(QStringLiteral("mto_ded_4"), 0);
    frame.addStateCounters(result);
    if (stateOne) {
        if (const AccountGroup *group = deferredTaxGroupOf(record.text(7))) {
            result.addAggregate(group->balanceKey, frame.amount(9));
            result.addAggregate(group->additionsKey, frame.amount(10));
            result.addAggregate(group->deductionsKey, frame.amount(11));
        }
    }
    return result;
}

// 031601, share capital: capital in column 2, subscribed shares 4, paid shares 5.
RuleResult f031601(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(3);
    const BookFrame frame(record, args, 6);
    closingPeriod(result, frame);
    result.addAggregate(QStringLiteral("mto_capital_social_t"), frame.amount(2));
    result.addAggregate(QStringLiteral("cnt_acc_suscritas_t"), frame.amount(4));
    result.addAggregate(QStringLiteral("cnt_acc_pagadas_t"), frame.amount(5));
    frame.addStateCounters(result);
    return result;
}

// 031602, shareholders: identity document in columns 2 and 3, share percentage 7.
RuleResult f031602(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 8);
    closingPeriod(result, frame);
    checkIdentityDocument(result, record, 2, 3);
    checkPercentage(result, record, 7);
    frame.addStateCounters(result);
    return result;
}

// 031700, trial balance: sixteen amount columns 3 to 18.
RuleResult f031700(const Record &record, const BookArguments &args)
{
    static const AmountColumn kColumns[] = {
        {QStringLiteral("mto_sal_deudor_ini_t"), 3},
        {QStringLiteral("mto_sal_acreedor_ini_t"), 4},
        {QStringLiteral("mto_mov_debe_t"), 5},
        {QStringLiteral("mto_mov_haber_t"), 6},
        {QStringLiteral("mto_sum_debe_t"), 7},
        {QStringLiteral("mto_sum_haber_t"), 8},
        {QStringLiteral("mto_sal_deudor_31dic_t"), 9},
        {QStringLiteral("mto_sal_acreedor_31dic_t"), 10},
        {QStringLiteral("mto_trans_debe_t"), 11},
        {QStringLiteral("mto_trans_haber_t"), 12},
        {QStringLiteral("mto_cb_activo_t"), 13},
        {QStringLiteral("mto_cb_pasivo_t"), 14},
        {QStringLiteral("mto_rn_perdida_t"), 15},
        {QStringLiteral("mto_rn_ganancia_t"), 16},
        {QStringLiteral("mto_adicion_t"), 17},
        {QStringLiteral("mto_deduccion_t"), 18},
    };

    RuleResult result = BookFrame::newResult(18);
    const BookFrame frame(record, args, 19);
    closingPeriod(result, frame);
    for (int column = 3; column <= 18; ++column)
        checkZeroFormat(result, record, column);
    checkNotBothAmounts(result, record, 3, 4);

    if (frame.stateIs(QLatin1String("1")))
        frame.addAmounts(result, kColumns);
    frame.addStateCounters(result);
    result.addAggregate(QStringLiteral("mto_deudor_t"), frame.absSum({3, 5}));
    result.addAggregate(QStringLiteral("mto_acreedor_t"), frame.absSum({4, 6}));
    return result;
}

// 031800, cash-flow statement: item code in column 3, amount in column 4.
RuleResult f031800(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(5);
    const BookFrame frame(record, args, 5);
    closingPeriod(result, frame);
    checkItemCodePrefix(result, record, "3");

    const double amount = frame.amount(4);
    result.addAggregate(QStringLiteral("mto_total_t"), amount);
    StateCounters::standard().addZeros(result);
    result.addAggregate(QStringLiteral("mto_ctas_oper"), 0);
    result.addAggregate(QStringLiteral("mto_ctas_ivers"), 0);
    result.addAggregate(QStringLiteral("mto_ctas_financ"), 0);
    StateCounters::standard().addCount(result, frame.stateText());
    if (const ItemGroup *group = cashFlowGroupOf(record.text(3)))
        result.addAggregate(group->key, amount);
    return result;
}

// 031900, statement of changes in equity: item code in column 3, equity
// columns 4 to 15.
RuleResult f031900(const Record &record, const BookArguments &args)
{
    static const AmountColumn kColumns[] = {
        {QStringLiteral("mto_capital_t"), 4},
        {QStringLiteral("mto_acc_Inv_t"), 5},
        {QStringLiteral("mto_cap_adic_t"), 6},
        {QStringLiteral("mto_result_no_real_t"), 7},
        {QStringLiteral("mto_reser_legal_t"), 8},
        {QStringLiteral("mto_otras_reser_t"), 9},
        {QStringLiteral("mto_result_acum_t"), 10},
        {QStringLiteral("mto_dif_conver_t"), 11},
        {QStringLiteral("mto_ajus_patri_t"), 12},
        {QStringLiteral("mto_result_neto_t"), 13},
        {QStringLiteral("mto_exced_reval_t"), 14},
        {QStringLiteral("mto_result_t"), 15},
    };
    static constexpr CodeSet kEquityTotals("4I02ST 4C02ST 4E02ST 4F02ST 4D02ST");

    RuleResult result = BookFrame::newResult(14);
    const BookFrame frame(record, args, 16);
    closingPeriod(result, frame);
    checkItemCodePrefix(result, record, "4");

    frame.addAmounts(result, kColumns);
    StateCounters::standard().addZeros(result);
    result.addAggregate(QStringLiteral("mto_patrimonio"), 0);
    StateCounters::standard().addCount(result, frame.stateText());
    if (kEquityTotals.contains(record.text(3)))
        result.addAggregate(QStringLiteral("mto_patrimonio"), frame.absSum(4, 12));
    return result;
}

// 032000, statement of income: item code in column 3, amount in column 4.
RuleResult f032000(const Record &record, const BookArguments &args)
{
    static constexpr CodeSet kNetIncome("2T05ST 2I06ST 2C07ST 2E2101 2F1901 2D07ST");

    RuleResult result = BookFrame::newResult(3);
    const BookFrame frame(record, args, 5);
    closingPeriod(result, frame);
    checkItemCodePrefix(result, record, "2");

    result.addAggregate(QStringLiteral("mto_total_t"), frame.amount(4));
    StateCounters::standard().addZeros(result);
    result.addAggregate(QStringLiteral("mto_utilidad_neta"), 0);
    StateCounters::standard().addCount(result, frame.stateText());
    if (kNetIncome.contains(record.text(3)))
        result.addAggregate(QStringLiteral("mto_utilidad_neta"), frame.amount(4));
    return result;
}

// 032200: item code of any of the four statements (first character 1 to 4).
RuleResult f032200(const Record &record, const BookArguments &args)
{
    RuleResult result = BookFrame::newResult(0);
    const BookFrame frame(record, args, 5);
    closingPeriod(result, frame);
    checkItemCodePrefix(result, record, "1234");
    frame.addStateCounters(result);
    return result;
}

// 032300: checked like the others but adds nothing to the summary, not even
// the state counters.
RuleResult f032300(const Record &record, const BookArguments &args)
{
    RuleResult result;
    const BookFrame frame(record, args, 5);
    closingPeriod(result, frame);
    return result;
}

// 032400: item code in column 3, amount in column 4.
RuleResult f032400(const Record &record, const BookArguments &args)
{
    return itemAmountBook(record, args);
}

// 032500: laid out as 032400.
RuleResult f032500(const Record &record, const BookArguments &args)
{
    return itemAmountBook(record, args);
}
