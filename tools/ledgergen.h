#pragma once

// Seeded generator of purchase-register ("080100") and sales-register
// ("140100") ledgers laid out like examples/jobs/080100.json and
// examples/jobs/140100.json: records in the job period (and a few earlier
// ones in the states that allow them), valid dates, receipt types with valid
// series and numbers, valid taxpayer numbers, two-decimal amounts, and a
// chosen share of records with one fault each (a wrong pattern, date, period,
// taxpayer number, tax sign, missing number, field count, series length or
// indicator, or a repeated record key).
//
// Plain C++ with its own PRNG (splitmix64) and integer arithmetic only, so a
// seed gives the same bytes on every platform and every run. Header-only: the
// command-line tool, the benchmark and the tests include it.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace ledgergen {

// splitmix64: small, fast, and fully defined by its 64-bit state.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in [0, n); 0 when n is 0.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // A number in [lo, hi].
    std::int64_t between(std::int64_t lo, std::int64_t hi)
    {
        return lo + std::int64_t(below(std::uint64_t(hi - lo + 1)));
    }
    bool chance(std::uint32_t perMillion) { return below(1000000) < perMillion; }

private:
    std::uint64_t m_state;
};

struct Options {
    std::string book = "080100";        // "080100" or "140100"
    std::string period = "20240100";    // job period: year, month, "00"
    std::uint64_t seed = 1;
    std::uint32_t faultsPerMillion = 10000; // share of faulty records (10000 = 1 %)
};

// Kinds of fault a record may carry (one at most).
enum class Fault {
    None,
    AmountPattern,   // a comma as decimal separator: pattern error
    InvalidDate,     // 31st of February: date error of the field function
    WrongPeriod,     // state 1 with the month before the job period
    BadTaxpayer,     // taxpayer number with a wrong check digit
    TaxSign,         // positive base with a negative tax (purchases) / RER entry without "M" (sales)
    Duplicate,       // the key columns of an earlier record
    MissingNumber,   // mandatory receipt number left empty
    FieldCount,      // one field missing
    LongSeries,      // a 21-character series
    Indicator,       // an indicator column holding "2"
    Count
};

namespace detail {

inline std::string pad(std::int64_t value, int width)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    while (int(digits.size()) < width)
        digits.insert(digits.begin(), '0');
    return value < 0 ? "-" + digits : digits;
}

// Cents as "123.45", "-0.50".
inline std::string amount(std::int64_t cents)
{
    const std::int64_t a = cents < 0 ? -cents : cents;
    return std::string(cents < 0 ? "-" : "") + std::to_string(a / 100) + "." + pad(a % 100, 2);
}

inline int daysInMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

struct Month {
    int year;
    int month;

    Month plus(int months) const
    {
        const int index = year * 12 + (month - 1) + months;
        return Month{index / 12, index % 12 + 1};
    }
    std::string period() const { return pad(year, 4) + pad(month, 2) + "00"; }
    std::string date(int day) const { return pad(day, 2) + "/" + pad(month, 2) + "/" + pad(year, 4); }
    std::string randomDate(SplitMix64 &rng) const { return date(int(rng.between(1, daysInMonth(year, month)))); }
};

// An 11-digit taxpayer number with a valid check digit (or a wrong one).
inline std::string taxpayerNumber(SplitMix64 &rng, bool valid = true)
{
    static const int weights[10] = {5, 4, 3, 2, 7, 6, 5, 4, 3, 2};
    std::string text = rng.chance(700000) ? "20" : "10";
    text += pad(std::int64_t(rng.below(100000000)), 8);
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (text[size_t(i)] - '0') * weights[i];
    int check = 11 - sum % 11;
    if (check == 10)
        check = 0;
    else if (check == 11)
        check = 1;
    if (!valid)
        check = (check + 1 + int(rng.below(9))) % 10;
    text += char('0' + check);
    return text;
}

inline const char *companyName(SplitMix64 &rng)
{
    static const char *const names[] = {
        "PROVEEDORA ANDINA SAC", "IMPORTADORA DEL PACIFICO SA", "TRANSPORTES CORDILLERA SRL",
        "DISTRIBUIDORA ELECTRICA DEL SUR SAA", "COMERCIALIZADORA LIMA NORTE SAC", "AGENCIA DE ADUANAS DEL CALLAO SAC",
        "INMOBILIARIA LOS PINOS SAC", "SERVICIOS GENERALES  PIÑA EIRL", "CONSTRUCCIÓN Y MINERÍA DEL NORTE SA",
        "FERRETERIA EL TORNILLO SRL", "LABORATORIOS SALUD TOTAL SAC", "TEXTIL   ARCOIRIS SA"};
    return names[rng.below(sizeof names / sizeof names[0])];
}

inline const char *personName(SplitMix64 &rng)
{
    static const char *const names[] = {"QUISPE MAMANI ROSA", "HUAMAN CONDORI PEDRO", "TORRES SALAZAR LUIS",
                                        "FLORES NUÑEZ MARIA", "GARCIA  ROJAS JUAN", "CHAVEZ LEON ANA"};
    return names[rng.below(sizeof names / sizeof names[0])];
}

inline std::string join(const std::vector<std::string> &fields)
{
    std::string line;
    line.reserve(320);
    for (const std::string &field : fields) {
        line += field;
        line += '|';
    }
    line += "\r\n";
    return line;
}

} // namespace detail

// Writes records one after another. Record i (from 1) depends only on the
// options and the records before it.
class Generator {
public:
    explicit Generator(const Options &options)
        : m_options(options), m_rng(options.seed ^ 0x5EEDull), m_purchase(options.book != "140100")
    {
        const int year = std::atoi(options.period.substr(0, 4).c_str());
        const int month = std::atoi(options.period.substr(4, 2).c_str());
        m_job = detail::Month{year > 0 ? year : 2024, month >= 1 && month <= 12 ? month : 1};
    }

    const Options &options() const { return m_options; }

    // The next record with its line end ("\r\n").
    std::string next()
    {
        ++m_number;
        Fault fault = Fault::None;
        if (m_rng.chance(m_options.faultsPerMillion))
            fault = Fault(1 + m_rng.below(unsigned(Fault::Count) - 1));
        // The first record fixes the field count of the ledger: keep it clean.
        if (m_number == 1 || (fault == Fault::Duplicate && m_keys.empty()))
            fault = Fault::None;
        std::vector<std::string> fields = m_purchase ? purchaseRecord(fault) : salesRecord(fault);
        return detail::join(fields);
    }

    std::int64_t recordsWritten() const { return m_number; }

private:
    struct Key {
        std::vector<std::string> values; // the key columns' texts
    };

    // Key columns of both books: 1, 2, 3, 6, 7 and 9 (purchases) or 8 (sales).
    void rememberKey(const std::vector<std::string> &f, int numberColumn)
    {
        if (m_keys.size() < 64 && m_rng.chance(20000))
            m_keys.push_back(Key{{f[0], f[1], f[2], f[5], f[6], f[size_t(numberColumn - 1)]}});
    }

    void reuseKey(std::vector<std::string> &f, int numberColumn)
    {
        const Key &key = m_keys[m_rng.below(m_keys.size())];
        f[0] = key.values[0];
        f[1] = key.values[1];
        f[2] = key.values[2];
        f[5] = key.values[3];
        f[6] = key.values[4];
        f[size_t(numberColumn - 1)] = key.values[5];
    }

    // Amount columns: base, tax (18 %), and the total of the receipt.
    struct Amounts {
        std::int64_t base;
        std::int64_t tax;
    };
    Amounts randomAmounts(bool negative)
    {
        // Mostly small receipts, some large ones.
        const std::int64_t base = m_rng.chance(900000) ? m_rng.between(100, 500000) : m_rng.between(500000, 500000000);
        const std::int64_t tax = (base * 18 + 50) / 100;
        return negative ? Amounts{-base, -tax} : Amounts{base, tax};
    }

    std::vector<std::string> purchaseRecord(Fault fault);
    std::vector<std::string> salesRecord(Fault fault);

    Options m_options;
    SplitMix64 m_rng;
    bool m_purchase;
    detail::Month m_job{2024, 1};
    std::int64_t m_number = 0;
    std::int64_t m_receipt = 1000;
    std::vector<Key> m_keys;
};

inline std::vector<std::string> Generator::purchaseRecord(Fault fault)
{
    using detail::amount;
    using detail::pad;
    std::vector<std::string> f(41);
    SplitMix64 &r = m_rng;

    // State and record period: mostly state 1 in the job period; some state 6
    // (earlier period, issued within the twelve months before the job
    // period), state 9 (an earlier period), state 7 (issued more than twelve
    // months before) and state 0 (boleta in the job period).
    const std::uint64_t s = r.below(1000);
    std::string state = "1";
    detail::Month recordMonth = m_job;
    detail::Month issueMonth = m_job;
    if (s < 40) {
        state = "6";
        recordMonth = m_job.plus(-int(r.between(1, 3)));
        issueMonth = recordMonth;
    } else if (s < 60) {
        state = "9";
        recordMonth = m_job.plus(-int(r.between(1, 6)));
        issueMonth = recordMonth;
    } else if (s < 70) {
        state = "7";
        recordMonth = m_job.plus(-int(r.between(13, 20)));
        issueMonth = recordMonth;
    } else if (s < 90) {
        state = "0";
    }

    // Receipt type, by state.
    std::string type;
    if (state == "0") {
        type = "03";
    } else {
        const std::uint64_t t = r.below(100);
        type = t < 60 ? "01" : t < 68 ? "12" : t < 76 ? "14" : t < 84 ? "07" : t < 88 ? "08" : t < 94 ? "50" : "04";
    }
    const bool note = type == "07" || type == "08";
    ++m_receipt;

    f[0] = recordMonth.period();
    f[1] = "C" + pad(m_number, 7);
    f[2] = "M" + pad(m_number, 6);
    f[3] = issueMonth.randomDate(r);
    f[5] = type;
    if (type == "01" || note) {
        f[6] = r.chance(800000) ? "F" + pad(std::int64_t(r.between(1, 30)), 3) : pad(std::int64_t(r.between(1, 99)), 4);
        f[8] = f[6][0] == 'F' ? pad(1 + (m_receipt - 1) % 99999999, 8) : pad(1 + (m_receipt - 1) % 9999999, 7);
    } else if (type == "04") {
        f[6] = "E001";
        f[8] = pad(1 + (m_receipt - 1) % 99999999, 8);
    } else if (type == "03") {
        f[6] = "B" + pad(std::int64_t(r.between(1, 20)), 3);
        f[8] = pad(1 + (m_receipt - 1) % 99999999, 8);
    } else if (type == "12") {
        f[6] = "MAQ" + pad(std::int64_t(r.between(1, 999)), 3);
        f[8] = std::to_string(m_receipt);
        if (r.chance(300000))
            f[9] = std::to_string(m_receipt + r.between(1, 200));
    } else if (type == "14") {
        f[6] = "S" + pad(std::int64_t(r.between(1, 999)), 3);
        f[8] = std::to_string(m_receipt);
        f[4] = recordMonth.plus(1).randomDate(r); // due date, at most the month after the period
    } else { // "50": customs declaration
        static const char *const offices[] = {"019", "028", "046", "118", "235", "244", "910"};
        f[6] = offices[r.below(7)];
        f[7] = std::to_string(issueMonth.year);
        f[8] = pad(1 + (m_receipt - 1) % 999999, 6);
    }
    if (f[4].empty() && r.chance(200000) && type != "14")
        f[4] = r.chance(500000) ? "01/01/0001" : recordMonth.plus(1).randomDate(r);

    // Counterparty.
    if (type == "03") {
        if (r.chance(500000)) {
            f[10] = "1";
            f[11] = pad(std::int64_t(r.below(100000000)), 8);
            f[12] = detail::personName(r);
        }
    } else if (r.chance(900000)) {
        f[10] = "6";
        f[11] = detail::taxpayerNumber(r);
        f[12] = detail::companyName(r);
    } else {
        f[10] = "1";
        f[11] = pad(std::int64_t(r.between(10000000, 99999999)), 8);
        f[12] = detail::personName(r);
    }

    // Amounts: base and tax of the first pair (or the non-taxed column for
    // boletas), the other columns mostly zero, and the total.
    const Amounts a = randomAmounts(type == "07");
    std::int64_t cols[10] = {a.base, a.tax, 0, 0, 0, 0, 0, 0, 0, 0};
    if (type == "03") {
        cols[0] = cols[1] = 0;
        cols[6] = a.base;
    } else if (r.chance(100000)) {
        cols[8] = r.between(0, 5000); // other charges
    }
    std::int64_t total = 0;
    for (int i = 0; i < 9; ++i)
        total += cols[i];
    cols[9] = total;
    for (int i = 0; i < 10; ++i)
        f[size_t(13 + i)] = amount(cols[i]);

    // Currency and rate.
    if (r.chance(850000)) {
        f[23] = "PEN";
        f[24] = "1.000";
    } else {
        f[23] = r.chance(800000) ? "USD" : "EUR";
        f[24] = std::to_string(r.between(3, 4)) + "." + pad(std::int64_t(r.below(1000)), 3);
    }

    // Reference receipt of notes.
    if (note) {
        f[25] = issueMonth.plus(-int(r.between(0, 2))).date(1);
        f[26] = "01";
        f[27] = "F" + pad(std::int64_t(r.between(1, 30)), 3);
        f[29] = pad(std::int64_t(r.between(1, 9999999)), 8);
    }
    // Detraction certificate on some receipts.
    if (type == "01" && r.chance(50000)) {
        f[30] = issueMonth.randomDate(r);
        f[31] = std::to_string(r.between(100000000, 999999999));
    }
    f[32] = "1";
    if (r.chance(20000))
        f[35] = "1";
    if (r.chance(30000))
        f[39] = "1";
    f[40] = state;

    switch (fault) {
    case Fault::None:
    case Fault::Count:
        break;
    case Fault::AmountPattern: {
        std::string &v = f[size_t(13 + r.below(10))];
        v.replace(v.find('.'), 1, ",");
        break;
    }
    case Fault::InvalidDate:
        f[3] = "31/02/" + pad(issueMonth.year, 4);
        break;
    case Fault::WrongPeriod:
        f[0] = m_job.plus(-1).period();
        f[40] = "1";
        break;
    case Fault::BadTaxpayer:
        f[10] = "6";
        f[11] = detail::taxpayerNumber(r, false);
        if (f[12].empty())
            f[12] = detail::companyName(r);
        break;
    case Fault::TaxSign:
        f[13] = amount(a.base < 0 ? -a.base : a.base);
        f[14] = amount(-(a.tax < 0 ? -a.tax : a.tax) - 1);
        break;
    case Fault::Duplicate:
        reuseKey(f, 9);
        break;
    case Fault::MissingNumber:
        f[8].clear();
        break;
    case Fault::FieldCount:
        f.pop_back();
        break;
    case Fault::LongSeries:
        f[6] = "SERIE" + pad(std::int64_t(r.below(1000000)), 16);
        break;
    case Fault::Indicator:
        f[36] = "2";
        break;
    }
    if (fault == Fault::None)
        rememberKey(f, 9);
    return f;
}

inline std::vector<std::string> Generator::salesRecord(Fault fault)
{
    using detail::amount;
    using detail::pad;
    std::vector<std::string> f(34);
    SplitMix64 &r = m_rng;

    // Mostly state 1; some state 2 (annulled), 8 and 9 (earlier periods).
    const std::uint64_t s = r.below(1000);
    std::string state = "1";
    detail::Month recordMonth = m_job;
    if (s < 20) {
        state = "2";
    } else if (s < 40) {
        state = "8";
        recordMonth = m_job.plus(-int(r.between(1, 6)));
    } else if (s < 60) {
        state = "9";
        recordMonth = m_job.plus(-int(r.between(1, 6)));
    }

    const std::uint64_t t = r.below(100);
    std::string type = t < 50 ? "01" : t < 75 ? "03" : t < 81 ? "12" : t < 86 ? "14" : t < 92 ? "07" : t < 95 ? "08" : "49";
    if (state == "2" && type == "49") // annulled records never carry type "49"
        type = "01";
    const bool note = type == "07" || type == "08";
    ++m_receipt;

    f[0] = recordMonth.period();
    if (r.chance(10000)) {
        f[1] = "RER";
    } else {
        f[1] = "V" + pad(m_number, 7);
    }
    f[2] = "M" + pad(m_number, 6);
    f[3] = recordMonth.randomDate(r);
    f[5] = type;
    if (type == "01" || note || type == "49") {
        f[6] = "F" + pad(std::int64_t(r.between(1, 30)), 3);
        f[7] = std::to_string(m_receipt);
    } else if (type == "03") {
        f[6] = "B" + pad(std::int64_t(r.between(1, 20)), 3);
        f[7] = std::to_string(m_receipt);
        if (r.chance(200000))
            f[8] = std::to_string(m_receipt + r.between(1, 50));
    } else if (type == "12") {
        f[6] = "MAQ" + pad(std::int64_t(r.between(1, 999)), 4);
        f[7] = std::to_string(m_receipt);
        if (r.chance(300000))
            f[8] = std::to_string(m_receipt + r.between(1, 200));
    } else { // "14"
        f[6] = "S" + pad(std::int64_t(r.between(1, 999)), 3);
        f[7] = std::to_string(m_receipt);
        f[4] = recordMonth.plus(1).randomDate(r);
    }

    // Amounts: export, base, discount, tax, discount, exempt, unaffected,
    // ISC, IVAP base, IVAP, others, total.
    const Amounts a = randomAmounts(type == "07");
    std::int64_t cols[12] = {0, a.base, 0, a.tax, 0, 0, 0, 0, 0, 0, 0, 0};
    const bool exported = type == "01" && r.chance(30000);
    if (exported) {
        cols[0] = a.base;
        cols[1] = cols[3] = 0;
    } else if (type == "49") {
        cols[1] = cols[3] = 0;
        cols[8] = a.base;
        cols[9] = (a.base * 4 + 50) / 100;
    } else if (r.chance(50000)) {
        cols[5] = r.between(100, 100000);
    }
    std::int64_t total = 0;
    for (int i = 0; i < 11; ++i)
        total += cols[i];
    cols[11] = total;
    for (int i = 0; i < 12; ++i)
        f[size_t(12 + i)] = amount(cols[i]);

    // Counterparty: companies for invoices, people or nobody for small boletas.
    const bool smallBoleta = (type == "03" || type == "12") && total < 70000;
    if (exported) {
        f[9] = "0";
        f[10] = "US" + pad(std::int64_t(r.below(1000000)), 6);
        f[11] = "GLOBAL IMPORTS LLC";
    } else if (type == "03" || type == "12") {
        if (!smallBoleta || r.chance(400000)) {
            f[9] = "1";
            f[10] = pad(std::int64_t(r.between(10000000, 99999999)), 8);
            f[11] = detail::personName(r);
        }
    } else {
        f[9] = "6";
        f[10] = detail::taxpayerNumber(r);
        f[11] = detail::companyName(r);
    }

    if (exported) {
        f[24] = "USD";
        f[25] = "3." + pad(std::int64_t(r.below(1000)), 3);
    } else {
        f[24] = "PEN";
        f[25] = "1.000";
    }
    if (note) {
        f[26] = recordMonth.date(1);
        f[27] = "01";
        f[28] = "F" + pad(std::int64_t(r.between(1, 30)), 3);
        f[29] = std::to_string(r.between(1, 99999));
    }
    if (r.chance(20000))
        f[31] = "1";
    if (r.chance(30000))
        f[32] = "1";
    f[33] = state;

    switch (fault) {
    case Fault::None:
    case Fault::Count:
        break;
    case Fault::AmountPattern: {
        std::string &v = f[size_t(12 + r.below(12))];
        v.replace(v.find('.'), 1, ",");
        break;
    }
    case Fault::InvalidDate:
        f[3] = "31/02/" + pad(recordMonth.year, 4);
        break;
    case Fault::WrongPeriod:
        f[0] = m_job.plus(-1).period();
        f[33] = "1";
        break;
    case Fault::BadTaxpayer:
        f[9] = "6";
        f[10] = detail::taxpayerNumber(r, false);
        if (f[11].empty())
            f[11] = detail::companyName(r);
        break;
    case Fault::TaxSign: // a "RER" entry whose number does not start with "M"
        f[1] = "RER";
        f[2] = "A" + pad(m_number, 6);
        break;
    case Fault::Duplicate:
        reuseKey(f, 8);
        break;
    case Fault::MissingNumber:
        f[7].clear();
        break;
    case Fault::FieldCount:
        f.pop_back();
        break;
    case Fault::LongSeries:
        f[6] = "SERIE" + pad(std::int64_t(r.below(1000000)), 16);
        break;
    case Fault::Indicator:
        f[31] = "2";
        break;
    }
    if (fault == Fault::None)
        rememberKey(f, 8);
    return f;
}

// Writes `count` records to `path`; false when the file cannot be written.
inline bool writeLedger(const std::string &path, const Options &options, std::int64_t count)
{
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    Generator generator(options);
    bool ok = true;
    for (std::int64_t i = 0; i < count && ok; ++i) {
        const std::string line = generator.next();
        ok = std::fwrite(line.data(), 1, line.size(), file) == line.size();
    }
    return std::fclose(file) == 0 && ok;
}

// The whole ledger in memory (for tests and small ledgers).
inline std::string ledgerText(const Options &options, std::int64_t count)
{
    Generator generator(options);
    std::string text;
    for (std::int64_t i = 0; i < count; ++i)
        text += generator.next();
    return text;
}

} // namespace ledgergen
