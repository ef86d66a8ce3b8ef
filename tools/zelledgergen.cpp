// zelledgergen: writes a seeded purchase- or sales-register ledger.
//
//   zelledgergen --book 080100|140100 [--records N] [--period yyyyMM00]
//                [--seed S] [--faults-per-million F] --out FILE
//
// The same options give the same file on every run and platform.

#include "tools/ledgergen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void usage()
{
    std::fprintf(stderr,
                 "usage: zelledgergen --book 080100|140100 [--records N (1000000)] [--period yyyyMM00 (20240100)]\n"
                 "                    [--seed S (1)] [--faults-per-million F (10000 = 1 %%)] --out FILE\n");
}

} // namespace

int main(int argc, char **argv)
{
    ledgergen::Options options;
    long long records = 1000000;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        // Each flag takes the next argument as its value, which the ++i at the loop's end then
        // skips, so a flag in last place with nothing after it is a usage error.
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (!value) {
            usage();
            return 2;
        }
        // Numbers are read without checks, so a non-numeric text gives 0, and a repeated flag
        // keeps its last value.
        if (!std::strcmp(arg, "--book"))
            options.book = value;
        else if (!std::strcmp(arg, "--records"))
            records = std::atoll(value);
        else if (!std::strcmp(arg, "--period"))
            options.period = value;
        else if (!std::strcmp(arg, "--seed"))
            options.seed = std::strtoull(value, nullptr, 10);
        else if (!std::strcmp(arg, "--faults-per-million"))
            options.faultsPerMillion = std::uint32_t(std::strtoul(value, nullptr, 10));
        else if (!std::strcmp(arg, "--out"))
            out = value;
        else {
            usage();
            return 2;
        }
        ++i;
    }
    // Only the two register books pass, the period needs exactly 8 characters with its digits
    // unchecked, and the fault rate may not exceed 1000000 per million.
    if (out.empty() || records < 0 || (options.book != "080100" && options.book != "140100")
        || options.period.size() != 8 || options.faultsPerMillion > 1000000) {
        usage();
        return 2;
    }
    // Exit status is 2 for bad options, 1 when the ledger cannot be written and 0 on success.
    if (!ledgergen::writeLedger(out, options, records)) {
        std::fprintf(stderr, "zelledgergen: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
