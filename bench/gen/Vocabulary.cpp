/*
 * Holds the fixed lists that generated logs draw from: programs, tables with their columns,
 * function names, parameters, events, users and filler words. Each list is a constant array
 * private to this file, and a function at the end hands it out as a span, so callers depend on
 * neither its length nor its storage. Rng::Pick gives the entries of a list equal chances, so
 * repeating one makes it more frequent. Pick takes a modulo by the length, so a list must not be
 * empty, and changing its length or order changes the log that a seed yields.
 */
#include "Vocabulary.h"

#include <array>

namespace sondar::gen {
namespace {

using namespace std::string_view_literals;

// P4210 stands here twice with different second fields, so a uniform pick returns it in 2 of 12
// draws. In each row the second field starts with the first and an underscore; keep them in step
// when adding a row.
constexpr std::array kApplications = {
    Application{"P4210", "P4210_W4210A", "ZJDE0001"},
    Application{"P4210", "P4210_W4210G", "ZJDE0001"},
    Application{"P4310", "P4310_W4310A", "ZJDE0001"},
    Application{"P4312", "P4312_W4312A", "ZJDE0002"},
    Application{"P42101", "P42101_W42101C", "ZJDE0001"},
    Application{"P01012", "P01012_W01012B", "ZJDE0001"},
    Application{"P4101", "P4101_W4101A", "ZJDE0001"},
    Application{"P0411", "P0411_W0411A", "ZJDE0001"},
    Application{"P41026", "P41026_W41026A", "ZJDE0001"},
    Application{"P03B102", "P03B102_W03B102E", "ZJDE0001"},
    Application{"P49640", "P49640_W49640A", "ZJDE0001"},
    Application{"P4113", "P4113_W4113A", "ZJDE0001"},
};

// These key and column lists must come before kTables, whose rows name them. The sv suffix
// matters: plain literals would make them arrays of const char* instead of string_view. Names omit
// the table prefix, so tables can share a list: DOCO in kShKeys becomes SHDOCO in F4201 and PHDOCO
// in F4301.
constexpr std::array kSdKeys = {"KCOO"sv, "DOCO"sv, "DCTO"sv, "LNID"sv};
// The longest column list: an INSERT into F4211 can name 4 keys and 12 columns, 16 in all. Order
// matters, because SqlBuilder uses the leading entries: an UPDATE of three columns sets SDMCU,
// SDITM and SDLITM.
constexpr std::array kSdCols = {"MCU"sv,  "ITM"sv,  "LITM"sv, "UORG"sv, "UPRC"sv, "AEXP"sv,
                                "NXTR"sv, "LTTR"sv, "UPMJ"sv, "TDAY"sv, "LNTY"sv, "SHAN"sv};
constexpr std::array kShKeys = {"KCOO"sv, "DOCO"sv, "DCTO"sv};
constexpr std::array kShCols = {"AN8"sv, "SHAN"sv, "TRDJ"sv, "OTOT"sv, "CRCD"sv, "UPMJ"sv};
// With a single key the number of conditions is drawn from 1 to 1, so the key part of a WHERE
// clause on F4101 is just IMITM.
constexpr std::array kImKeys = {"ITM"sv};
constexpr std::array kImCols = {"LITM"sv, "AITM"sv, "DSC1"sv, "DSC2"sv, "UOM1"sv,
                                "STKT"sv, "LNTY"sv, "PRGR"sv, "SRTX"sv};
// F4102, F4105, F4106 and F4094 share these keys, so an edit here changes the statements for all
// four.
constexpr std::array kIbKeys = {"ITM"sv, "MCU"sv};
constexpr std::array kIbCols = {"LITM"sv, "GLPT"sv, "STKT"sv, "LOTS"sv, "SRCE"sv};
constexpr std::array kLiKeys = {"ITM"sv, "MCU"sv, "LOCN"sv, "LOTN"sv};
constexpr std::array kLiCols = {"PQOH"sv, "HCOM"sv, "PCOM"sv, "UPMJ"sv, "TDAY"sv};
constexpr std::array kAbKeys = {"AN8"sv};
constexpr std::array kAbCols = {"ALPH"sv, "MCU"sv, "AT1"sv, "TAX"sv, "ALKY"sv, "UPMJ"sv};
// Neither name is in SqlBuilder's kNumericColumns, so both get quoted text. A new numeric column
// has to be added to that list as well as here.
constexpr std::array kDtKeys = {"SY"sv, "RT"sv};
constexpr std::array kDtCols = {"DL01"sv, "CDL"sv, "LN2"sv, "CNUM"sv};
constexpr std::array kDrKeys = {"SY"sv, "RT"sv, "KY"sv};
constexpr std::array kDrCols = {"DL01"sv, "DL02"sv, "SPHD"sv, "HRDC"sv};
constexpr std::array kMcKeys = {"MCU"sv};
constexpr std::array kMcCols = {"STYL"sv, "DL01"sv, "CO"sv, "AN8"sv, "LDM"sv};
constexpr std::array kCcKeys = {"CO"sv};
constexpr std::array kCcCols = {"NAME"sv, "CRCD"sv, "DTPN"sv, "PNC"sv};
// ValueFor treats KCO, DCT and LNID as special cases, while DOC takes the general numeric range of
// 1 to 999999.
constexpr std::array kGlKeys = {"KCO"sv, "DOC"sv, "DCT"sv, "LNID"sv};
constexpr std::array kGlCols = {"AID"sv, "AA"sv, "LT"sv, "DGJ"sv, "POST"sv, "EXA"sv};
constexpr std::array kRpKeys = {"KCO"sv, "DOC"sv, "DCT"sv, "SFX"sv};
constexpr std::array kRpCols = {"AN8"sv, "AG"sv, "AAP"sv, "DDJ"sv, "PST"sv};
constexpr std::array kPdKeys = {"KCOO"sv, "DOCO"sv, "DCTO"sv, "LNID"sv};
constexpr std::array kPdCols = {"MCU"sv, "ITM"sv, "UORG"sv, "PRRC"sv, "AEXP"sv, "NXTR"sv};
constexpr std::array kIlKeys = {"UKID"sv};
constexpr std::array kIlCols = {"ITM"sv, "MCU"sv, "DOC"sv, "DCT"sv, "TRQT"sv, "TRDJ"sv};
// The longest key list: a WHERE clause on F4095 holds one to six conditions, and three of them
// would test MLANUM, MLCO and MLDCTO.
constexpr std::array kMlKeys = {"ANUM"sv, "CO"sv, "DCTO"sv, "DCT"sv, "GLPT"sv, "COST"sv};
// Three entries is the shortest length among the column lists. AppendColumnList needs at least
// two. A column list must also not repeat a key of its table, or an INSERT would name that column
// twice.
constexpr std::array kMlCols = {"MCU"sv, "OBJ"sv, "SUB"sv};
constexpr std::array kSzKeys = {"JOBS"sv, "CTID"sv, "LNID"sv};
constexpr std::array kSzCols = {"DOCO"sv, "DCTO"sv, "ITM"sv, "UORG"sv, "EDSP"sv};
constexpr std::array kNnKeys = {"SY"sv, "NNI"sv};
constexpr std::array kNnCols = {"N001"sv, "N002"sv, "CK01"sv};
constexpr std::array kAdKeys = {"AST"sv, "ITM"sv, "AN8"sv, "EFTJ"sv};
constexpr std::array kAdCols = {"UOM"sv, "UPRC"sv, "EXDJ"sv, "FVTR"sv};
constexpr std::array kCrKeys = {"CRCD"sv, "CRDC"sv};
constexpr std::array kCrCols = {"CRR"sv, "CRRD"sv, "EFT"sv};

// A row gives name, schema, column prefix, keys and columns. Prefixes need not be unique: F4211
// and F42119 both use SD, and F0411 and F03B11 both use RP, so a prefixed column name doesn't
// identify its table. 3 of the 32 rows are in PRODCTL, so a uniform pick lands there in about 9
// percent of draws.
constexpr std::array kTables = {
    Table{"F4211", "PRODDTA", "SD", kSdKeys, kSdCols},
    Table{"F4201", "PRODDTA", "SH", kShKeys, kShCols},
    Table{"F42119", "PRODDTA", "SD", kSdKeys, kSdCols},
    Table{"F42199", "PRODDTA", "SL", kSdKeys, kSdCols},
    Table{"F4101", "PRODDTA", "IM", kImKeys, kImCols},
    Table{"F4102", "PRODDTA", "IB", kIbKeys, kIbCols},
    Table{"F41021", "PRODDTA", "LI", kLiKeys, kLiCols},
    Table{"F4111", "PRODDTA", "IL", kIlKeys, kIlCols},
    Table{"F4105", "PRODDTA", "CO", kIbKeys, kIbCols},
    Table{"F4106", "PRODDTA", "BP", kIbKeys, kAdCols},
    Table{"F4072", "PRODDTA", "AD", kAdKeys, kAdCols},
    Table{"F4094", "PRODDTA", "MK", kIbKeys, kIbCols},
    Table{"F4095", "PRODDTA", "ML", kMlKeys, kMlCols},
    Table{"F4311", "PRODDTA", "PD", kPdKeys, kPdCols},
    Table{"F4301", "PRODDTA", "PH", kShKeys, kShCols},
    Table{"F43121", "PRODDTA", "PR", kPdKeys, kPdCols},
    Table{"F0101", "PRODDTA", "AB", kAbKeys, kAbCols},
    Table{"F0116", "PRODDTA", "AL", kAbKeys, kAbCols},
    Table{"F03012", "PRODDTA", "AI", kAbKeys, kAbCols},
    Table{"F0401", "PRODDTA", "A6", kAbKeys, kAbCols},
    Table{"F0006", "PRODDTA", "MC", kMcKeys, kMcCols},
    Table{"F0010", "PRODDTA", "CC", kCcKeys, kCcCols},
    Table{"F0015", "PRODDTA", "CX", kCrKeys, kCrCols},
    Table{"F0911", "PRODDTA", "GL", kGlKeys, kGlCols},
    Table{"F0411", "PRODDTA", "RP", kRpKeys, kRpCols},
    Table{"F03B11", "PRODDTA", "RP", kRpKeys, kRpCols},
    Table{"F0002", "PRODDTA", "NN", kNnKeys, kNnCols},
    Table{"F42UI11", "PRODDTA", "SZ", kSzKeys, kSzCols},
    Table{"F4201Z1", "PRODDTA", "SY", kShKeys, kShCols},
    Table{"F0004", "PRODCTL", "DT", kDtKeys, kDtCols},
    Table{"F0005", "PRODCTL", "DR", kDrKeys, kDrCols},
    Table{"F0013", "PRODCTL", "CV", kCrKeys, kCrCols},
};

constexpr std::array kBusinessFunctions = {
    "F4211FSBeginDoc"sv,
    "F4211FSEditLine"sv,
    "F4211FSEditDoc"sv,
    "F4211FSEndDoc"sv,
    "ProcessOrderLine"sv,
    "GetItemMasterDescUOM"sv,
    "GetUDC"sv,
    "GetEnvironmentValue"sv,
    "VerifyAndGetAddressBook"sv,
    "CalculatePriceAdjustments"sv,
    "GetItemBranchMfgData"sv,
    "F4111EditLine"sv,
    "LoadConfirmEditLine"sv,
    "VerifyQuantityCostExtended"sv,
    "F4312EditLine"sv,
    "F43092EditLine"sv,
    "DetermineTransportationInterface"sv,
    "RemoveLeadingBlanksFromUDC"sv,
    "RemoveLeadingBlanks"sv,
    "GetPrinterInfoFromF986110"sv,
    "DecimalsTriggerGetbyCOCRCD"sv,
    "GetNextUniqueKeyID"sv,
    "X0005GetUDC"sv,
    "CurrencyConversionForAndDom"sv,
    "F0006GetCostCenter"sv,
    "CheckCreditLimit"sv,
    "GetAvailableQuantity"sv,
    "CommitInventory"sv,
    "F4211BeginDocCacheRecord"sv,
    "EditAndDefaultUnitOfMeasure"sv,
};

// The letter mostly follows the start of the name: mn goes with m, sz with s, jd with j and c with
// c. The name alone doesn't settle it, though, as idInternalCachePointer is marked m.
constexpr std::array kParameters = {
    Parameter{"mnOrderNumber", 'm'},
    Parameter{"szOrderType", 's'},
    Parameter{"szOrderCompany", 's'},
    Parameter{"mnLineNumber", 'm'},
    Parameter{"mnShortItemNumber", 'm'},
    Parameter{"szItemNo2nd", 's'},
    Parameter{"szBranchPlant", 's'},
    Parameter{"szLocation", 's'},
    Parameter{"szLot", 's'},
    Parameter{"mnQuantityOrdered", 'm'},
    Parameter{"mnUnitPrice", 'm'},
    Parameter{"mnExtendedPrice", 'm'},
    Parameter{"szUnitOfMeasure", 's'},
    Parameter{"jdRequestedDate", 'j'},
    Parameter{"jdTransactionDate", 'j'},
    Parameter{"mnAddressNumber", 'm'},
    Parameter{"mnShipToNumber", 'm'},
    Parameter{"cSuppressErrorMessage", 'c'},
    Parameter{"szErrorMessageID", 's'},
    Parameter{"cActionCode", 'c'},
    Parameter{"cProcessEdits", 'c'},
    Parameter{"szComputerID", 's'},
    Parameter{"mnJobNumber", 'm'},
    Parameter{"szProgramId", 's'},
    Parameter{"szVersion", 's'},
    Parameter{"szUserId", 's'},
    Parameter{"szCurrencyCode", 's'},
    Parameter{"mnExchangeRate", 'm'},
    Parameter{"cCurrencyControl", 'c'},
    Parameter{"szSystemCode", 's'},
    Parameter{"szRecordTypeCode", 's'},
    Parameter{"szUserDefinedCode", 's'},
    Parameter{"mnKeyFieldLength", 'm'},
    Parameter{"szLineType", 's'},
    Parameter{"szDescriptionLine1", 's'},
    Parameter{"mnTransactionQuantity", 'm'},
    Parameter{"mnTransactionUnitCost", 'm'},
    Parameter{"mnConversionFactorFromToPrimry", 'm'},
    Parameter{"cRecordFoundInTable", 'c'},
    Parameter{"idInternalCachePointer", 'm'},
};

// Entries contain blanks, & and /, so an event has to be handled as free text and not as a single
// token.
constexpr std::array kEvents = {
    "Dialog is Initialized"sv,
    "Post Dialog is Initialized"sv,
    "Button Clicked"sv,
    "OK Button Clicked"sv,
    "Find Button Clicked"sv,
    "Row Exit & Changed - Asynch"sv,
    "Row Exit & Changed - Inline"sv,
    "Grid Record is Fetched"sv,
    "Write Grid Line-Before"sv,
    "Write Grid Line-After"sv,
    "Last Grid Record Has Been Read"sv,
    "Control is Exited/Changed-Inline"sv,
    "Set Focus on Grid"sv,
    "End Dialog"sv,
};

constexpr std::array kUsers = {
    "JDE"sv,     "JSMITH"sv,  "MBROWN"sv,  "AKUMAR"sv, "LCHEN"sv,  "PMARTIN"sv, "SGARCIA"sv,
    "TNGUYEN"sv, "RWILSON"sv, "KMULLER"sv, "DROSSI"sv, "EJONES"sv, "HTANAKA"sv, "OPETROV"sv,
    "FSILVA"sv,  "BKELLY"sv,  "CDUBOIS"sv, "NSINGH"sv, "YKIM"sv,   "WZHANG"sv,
};

// Some names contain blanks, so one can't be read back as a single blank-separated token.
// KernelThread::name is only a view and may point here, because these literals last as long as the
// program.
constexpr std::array kThreadNames = {
    "WRK:Starting jdeCallObject"sv, "WRK:Init Remote User"sv,
    "WRK:Manager_MAIN"sv,           "WRK:Metadata"sv,
    "WRK:Starting Application"sv,   "WRK:ENV_JPD920"sv,
    "WRK:Kernel_Worker"sv,          "WRK:JDENET_n"sv,
};

constexpr std::array kSourceFiles = {
    "b4200310.c"sv, "b4000352.c"sv, "b4000341.c"sv, "b4201150.c"sv, "b4100030.c"sv,
    "b4302010.c"sv, "b0000130.c"sv, "b4201540.c"sv, "x0005.c"sv,    "b4101820.c"sv,
};

// ValueFor falls back to these for text columns without a case of their own, whatever the column
// is. Keep apostrophes out: text is put between quotes unescaped, so one would end the literal
// early.
constexpr std::array kWords = {
    "SO"sv,   "OP"sv,      "EA"sv,   "LT"sv,    "BX"sv,    "M30"sv,     "10"sv,       "30"sv,
    "S"sv,    "N"sv,       "Y"sv,    "USD"sv,   "EUR"sv,   "220-24"sv,  "1001"sv,     "BIN01"sv,
    "A1"sv,   "SOS"sv,     "49"sv,   "SD"sv,    "00001"sv, "00200"sv,   "IN30"sv,     "****"sv,
    "DOOR"sv, "BOLT M8"sv, "PUMP"sv, "VALVE"sv, "RED"sv,   "SHIPPED"sv, "ZJDE0001"sv, ""sv,
};

constexpr std::array kJdbFunctions = {
    "JDB_FetchKeyed"sv,    "JDB_SelectKeyed"sv,     "JDB_Fetch"sv,        "JDB_InsertTable"sv,
    "JDB_UpdateTable"sv,   "JDB_DeleteTable"sv,     "JDB_SetSelection"sv, "JDB_ClearSelection"sv,
    "JDB_SetSequencing"sv, "JDB_ClearSequencing"sv, "JDB_SelectAll"sv,    "JDB_ClearBuffers"sv,
};

}  // namespace

// The span refers to the constant array itself, so it and a reference picked from it stay valid
// for the whole run.
std::span<const Application> Applications() {
    return kApplications;
}
// MakeStatement keeps the address of a picked row, so this must stay a view of the static array
// and not become a temporary copy.
std::span<const Table> Tables() {
    return kTables;
}
std::span<const std::string_view> BusinessFunctions() {
    return kBusinessFunctions;
}
std::span<const Parameter> Parameters() {
    return kParameters;
}
std::span<const std::string_view> Events() {
    return kEvents;
}
std::span<const std::string_view> Users() {
    return kUsers;
}
std::span<const std::string_view> ThreadNames() {
    return kThreadNames;
}
std::span<const std::string_view> SourceFiles() {
    return kSourceFiles;
}
// Because this returns a span and not the array, Pick(Words()) can deduce its element type.
std::span<const std::string_view> Words() {
    return kWords;
}
std::span<const std::string_view> JdbFunctions() {
    return kJdbFunctions;
}

}  // namespace sondar::gen
