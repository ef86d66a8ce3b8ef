#pragma once

// The codes the engine itself gives. Record codes go into a job's error list
// (written "%03d"); load codes answer a job description that cannot be
// loaded. Rule functions add codes of their own.

// Record and column codes of a run.
enum RecordCode : int {
    kFieldCountOutOfRange = 1, // field count below "ncolumnas" or above "nextendidas"
    kMandatoryEmpty = 2,       // empty value in a mandatory column
    kPatternMismatch = 3,      // value does not match the column's pattern (or the extended-field one)
    kLengthMismatch = 4,       // value length does not satisfy "longitud" (or "&200" for extended fields)
    kNotInTable = 6,           // value not in the column's lookup table
    kCorrelativeBreak = 7,     // correlative column not the previous record's value + 1
    kDuplicateKey = 8,         // record key already stored
    kErrorLimitReached = 10,   // more than kErrorLimit errors; the run stops after this record
    kKeyNotStored = 32,        // a key-part column failed a check or holds the empty marker
    kFieldCountChanged = 40,   // field count differs from the first record's
    kLedgerNotReadToEnd = 44,  // the run ended before the ledger's end, or the ledger changed under it
};

// A run stops after the record that takes its error count above this.
inline constexpr int kErrorLimit = 1000;

// Load codes of a job description (the third field of a "94" reply).
namespace LoadCode {
inline constexpr char kNotJson[] = "900";          // the decoded text is not a JSON document
inline constexpr char kNoBook[] = "901";           // "codigo" missing or empty
inline constexpr char kNoPeriod[] = "902";         // "periodo" missing or empty
inline constexpr char kNoPath[] = "903";           // "path" missing or empty
inline constexpr char kNoColumnCount[] = "904";    // "ncolumnas" missing or below 1
inline constexpr char kColumnsMismatch[] = "905";  // "columnas" elements differ from "ncolumnas"
inline constexpr char kLedgerNotOpened[] = "906";  // the ledger cannot be opened
inline constexpr char kLedgerEmpty[] = "907";      // the ledger is empty
inline constexpr char kKeyStoreFailed[] = "908";   // the key database cannot be made
inline constexpr char kBadLength[] = "909";        // a "longitud" that does not parse
inline constexpr char kLedgerPathTooLong[] = "910"; // the ledger cannot be opened, path of 251+ characters
} // namespace LoadCode
