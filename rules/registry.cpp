/*
 * Maps the function names used in rule descriptions to the field and book functions through two
 * constant tables. Each table is searched by a linear scan that stops at the first exact,
 * case-sensitive match. Each table ends with an empty entry, which the lookups and counts leave
 * out. The index accessors expect an index below the matching count.
 */
#include "rules/registry.h"

#include "rules/books/books.h"
#include "rules/fieldfunctions.h"

#include <iterator>

namespace {

// Registration order is lookup order. Each table ends with an empty entry.
const FieldFunctionEntry kFieldFunctions[] = {
    {"fcIniciaAMC", fcIniciaAMC},
    {"fcFecha", fcFecha},
    {"fcPositivo", fcPositivo},
    {"fcNegativo", fcNegativo},
    {"fcSoloPositivo", fcSoloPositivo},
    {"fcIndicador", fcIndicador},
    {"fcIndicadorVenta", fcIndicadorVenta},
    {"fcIndicadorCompra", fcIndicadorCompra},
    {nullptr, nullptr}, // end of table
};

// A name listed twice here would always resolve to its first entry, because lookup stops at the
// first match.
const BookFunctionEntry kBookFunctions[] = {
    {"f010100", f010100},
    {"f010200", f010200},
    {"f030100", f030100},
    {"f030200", f030200},
    {"f030300", f030300},
    {"f030400", f030400},
    {"f030500", f030500},
    {"f030600", f030600},
    {"f030700", f030700},
    {"f030800", f030800},
    {"f030900", f030900},
    {"f031100", f031100},
    {"f031200", f031200},
    {"f031300", f031300},
    {"f031400", f031400},
    {"f031500", f031500},
    {"f031601", f031601},
    {"f031602", f031602},
    {"f031700", f031700},
    {"f031800", f031800},
    {"f031900", f031900},
    {"f032000", f032000},
    {"f032200", f032200},
    {"f032300", f032300},
    {"f032400", f032400},
    {"f032500", f032500},
    {"f040100", f040100},
    {"f050100", f050100},
    {"f050200", f050200},
    {"f050300", f050300},
    {"f050400", f050400},
    {"f060100", f060100},
    {"f070100", f070100},
    {"f070300", f070300},
    {"f070400", f070400},
    {"f080100", f080100},
    {"f080200", f080200},
    {"f080300", f080300},
    {"f090100", f090100},
    {"f090200", f090200},
    {"f100100", f100100},
    {"f100200", f100200},
    {"f100300", f100300},
    {"f100400", f100400},
    {"f120100", f120100},
    {"f130100", f130100},
    {"f140100", f140100},
    {"f140200", f140200},
    {nullptr, nullptr}, // end of table
};

// The return type is the table's function pointer type, so this one template serves both tables.
template <typename Entry, size_t N>
auto findIn(const Entry (&table)[N], const QString &name) -> decltype(table[0].function)
{
    if (name.isEmpty())
        return nullptr;
    // The condition i + 1 < N stops before the terminating empty entry, so its null name is never
    // compared.
    for (size_t i = 0; i + 1 < N; ++i) {
        if (name == QLatin1String(table[i].name))
            return table[i].function;
    }
    return nullptr;
}

} // namespace

FieldFunction findFieldFunction(const QString &name)
{
    return findIn(kFieldFunctions, name);
}

BookFunction findBookFunction(const QString &name)
{
    return findIn(kBookFunctions, name);
}

int fieldFunctionCount()
{
    // The terminating entry is not counted, so the field table's 9 entries give a count of 8.
    return int(std::size(kFieldFunctions)) - 1;
}

const FieldFunctionEntry &fieldFunctionAt(int index)
{
    // The index must lie in [0, fieldFunctionCount()); an index equal to the count reaches the
    // empty end entry.
    return kFieldFunctions[index];
}

int bookFunctionCount()
{
    return int(std::size(kBookFunctions)) - 1;
}

const BookFunctionEntry &bookFunctionAt(int index)
{
    return kBookFunctions[index];
}
