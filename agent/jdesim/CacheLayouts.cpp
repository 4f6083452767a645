/*
 * Defines the simulated caches: for each one a member list, a handle, and a function that computes
 * any record from its index alone. Nothing is stored, so the same index gives the same bytes every
 * time. Layouts() ties the parts together, and RecordSize() and Declaration() derive the byte
 * length and the C text from the member list. The builder chain of a record and its member list
 * are written separately and must agree in order, type and array length; the `values` text repeats
 * the formulas and has to change with them.
 */
#include "CacheLayouts.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "RecordBuilder.h"

namespace sondar::jdesim {
namespace {

// Amounts are given as an integer and a count of decimals: for i = 2, 12550 * 3 = 37650 with 2
// decimals is 376.50. The day n % 28 + 1 stays within 1..28, which exists in every month. A record
// takes 6 + 4 + 4 + 50 + 6 + 6 + 4 = 80 bytes.
std::vector<std::uint8_t> OrderHeader(std::uint64_t i) {
    const auto n = static_cast<std::int32_t>(i);
    return RecordBuilder()
        .JChars(u"SO", 3)
        .Int(5001 + n)
        .Long(n + 1)
        .Math(12550 * (n + 1), 2)
        .Date(2024, 3, n % 28 + 1)
        .Chars("00070", 6)
        .Bool(n % 2 == 0)
        .Take();
}

// For i = 3 the quantity is 4 and the unit price 2299, that is 22.99; since 3 % 4 == 3 the
// extended price is negative, -9196 or -91.96. The item is "ITEM-0004", numbered from 1 like the
// line id.
std::vector<std::uint8_t> PriceLine(std::uint64_t i) {
    const auto n = static_cast<std::int32_t>(i);
    const int quantity = n % 5 + 1;
    const std::int64_t unit = 1999 + 100 * n;
    char item[24];
    std::snprintf(item, sizeof item, "ITEM-%04d", n + 1);
    // Widening char by char is correct here because the text is pure ASCII.
    std::u16string wide(item, item + std::strlen(item));
    return RecordBuilder()
        .Long(n + 1)
        .Short(static_cast<std::int16_t>(quantity))
        .Math(unit, 2)
        .Math(n % 4 == 3 ? -unit * quantity : unit * quantity, 2)
        .JChars(wide, 26)
        .Date(2023, 12, n % 28 + 1)
        .Bool(n % 3 == 0)
        .Take();
}

// A name and the postal code at the same position belong to one record, as both are picked by i
// modulo the array size. The longest name has 12 units and the longest code 8 characters, which
// leaves room for a terminator in the 41 and 13 elements of the layout.
constexpr std::array<std::u16string_view, 4> kNames = {u"Müller GmbH", u"Łódź Trading", u"佐藤商事",
                                                       u"Smith & Sons"};
constexpr std::array<std::string_view, 4> kPostalCodes = {"10115", "90-001", "100-0001",
                                                          "SW1A 1AA"};

// Record 5, for example, has address number 4247, name and postal code number 1, type 'E' and the
// date 2022-06-15, and it is the one record with bActive false.
std::vector<std::uint8_t> AddressBook(std::uint64_t i) {
    const auto n = static_cast<std::int32_t>(i);
    return RecordBuilder()
        .Long(4242 + n)
        .JChars(kNames[i % kNames.size()], 41)
        .Char(n % 2 == 0 ? 'C' : 'E')
        .Chars(kPostalCodes[i % kPostalCodes.size()], 13)
        .Void(0x7F0000001000ull + i)
        .Short(static_cast<std::int16_t>(n % 3))
        .Date(2022, n % 12 + 1, 15)
        .Bool(n != 5)
        .Take();
}

// The members add up to 357 bytes, an odd length, so records placed back to back do not stay
// aligned. For i = 1000: nKey 7003, nShort 0, szCode "C0001000", mnThousandths 1001.000,
// mnNegative -10.01, jdVaried 2000-05-21, idRef 16000, nPeriod 5.
std::vector<std::uint8_t> BigRecord(std::uint64_t i) {
    const auto n = static_cast<std::int32_t>(i);
    char code[24];
    std::snprintf(code, sizeof code, "C%07d", n);
    char desc[40];
    std::snprintf(desc, sizeof desc, "Record %d", n);
    const std::string d(desc);
    return RecordBuilder()
        .Int(n)
        .Long(n * 7 + 3)
        .Long(-n)
        .Short(static_cast<std::int16_t>(n % 1000))
        .Char(n % 2 == 0 ? 'Y' : 'N')
        .Chars(code, 11)
        .JChars(std::u16string(d.begin(), d.end()), 31)
        .Math(n, 0)
        .Math(static_cast<std::int64_t>(n) * 1001, 3)
        .Math(-static_cast<std::int64_t>(n) - 1, 2)
        .Date(2000 + n % 25, n % 12 + 1, n % 28 + 1)
        .Date(2030, 12, 31)
        .Bool(n % 2 == 1)
        .Bool(true)
        .Void(static_cast<std::uint64_t>(i) << 4)
        .Int(n % 100)
        .JChars(u"JDE", 11)
        .Chars("M30", 13)
        .Short(static_cast<std::int16_t>(n % 12 + 1))
        .Math(4250, 4)
        .Take();
}

}  // namespace

// Exact, case-sensitive lookup, which is why "bool" and "BOOL" both have a row.
int TypeSize(const char* type) {
    static const struct {
        const char* word;
        int size;
    } kTypes[] = {{"int", 4},     {"long", 4}, {"ID", 4},    {"short", 2},
                  {"VOID", 8},    {"char", 1}, {"JCHAR", 2}, {"MATH_NUMERIC", 50},
                  {"JDEDATE", 6}, {"bool", 4}, {"BOOL", 4}};
    for (const auto& t : kTypes)
        if (std::strcmp(t.word, type) == 0) return t.size;
    // An unknown word counts as 0 bytes and raises no error, so a new type word in a layout needs
    // a row above, or RecordSize() comes out too small.
    return 0;
}

// Signedness does not matter for the size. CacheStore::GetBatch compares this sum with the length
// of each record made and ends the batch where they differ.
int RecordSize(const CacheLayout& layout) {
    int size = 0;
    for (const Member& m : layout.members)
        size += TypeSize(m.type) * m.count;
    return size;
}

// A member becomes a line such as "unsigned long nLineCount;" or "JCHAR szOrderType[3];", and the
// text closes with the struct name, as in "} ORDER_HEADER;". A count of 1 is written without
// brackets.
std::string Declaration(const CacheLayout& layout) {
    std::string text = "typedef struct {\n";
    for (const Member& m : layout.members) {
        text += "    ";
        if (m.isUnsigned) text += "unsigned ";
        text += m.type;
        text += ' ';
        text += m.name;
        if (m.count != 1) text += "[" + std::to_string(m.count) + "]";
        text += ";\n";
    }
    return text + "} " + layout.structName + ";\n";
}

// Built on the first call and kept until the program ends, so CacheStore can hold pointers to the
// elements. The order is fixed by kSmallCacheRecords and by kBigCacheLayout, which is an index
// into this list. Handles must differ, since CacheStore::Find returns the first match.
const std::vector<CacheLayout>& Layouts() {
    static const std::vector<CacheLayout> kLayouts = {
        {"OrderHeader",
         "ORDER_HEADER",
         0x0A4A1CC0,
         {{"JCHAR", false, "szOrderType", 3},
          {"int", false, "nOrderNumber", 1},
          {"long", true, "nLineCount", 1},
          {"MATH_NUMERIC", false, "mnOrderTotal", 1},
          {"JDEDATE", false, "jdOrderDate", 1},
          {"char", false, "szCompany", 6},
          {"bool", false, "bApproved", 1}},
         OrderHeader,
         "record i: szOrderType \"SO\", nOrderNumber 5001+i, nLineCount i+1, mnOrderTotal "
         "125.50*(i+1), jdOrderDate 2024-03-(i%28+1), szCompany \"00070\", bApproved (i even)"},
        {"PriceLine",
         "PRICE_LINE",
         0x0A4A2038,
         {{"long", false, "nLineId", 1},
          {"short", false, "nQuantity", 1},
          {"MATH_NUMERIC", false, "mnUnitPrice", 1},
          {"MATH_NUMERIC", false, "mnExtendedPrice", 1},
          {"JCHAR", false, "szItem", 26},
          {"JDEDATE", false, "jdEffective", 1},
          {"bool", false, "bTaxable", 1}},
         PriceLine,
         "record i: nLineId i+1, nQuantity i%5+1, mnUnitPrice 19.99+i, mnExtendedPrice "
         "quantity*unit price (negative when i%4 = 3), szItem \"ITEM-<i+1, 4 digits>\", "
         "jdEffective 2023-12-(i%28+1), bTaxable (i%3 = 0)"},
        {"AddressBook",
         "ADDRESS_BOOK",
         0x0A4A14A8,
         {{"long", true, "nAddressNumber", 1},
          {"JCHAR", false, "szAlphaName", 41},
          {"char", false, "cSearchType", 1},
          {"char", false, "szPostalCode", 13},
          {"VOID", false, "idSession", 1},
          {"short", false, "nLanguage", 1},
          {"JDEDATE", false, "jdDateUpdated", 1},
          {"BOOL", false, "bActive", 1}},
         AddressBook,
         "record i: nAddressNumber 4242+i, szAlphaName one of \"Müller GmbH\", \"Łódź Trading\", "
         "\"佐藤商事\", \"Smith & Sons\" (i%4), cSearchType 'C' (i even) or 'E', szPostalCode one "
         "of \"10115\", \"90-001\", \"100-0001\", \"SW1A 1AA\", idSession 0x7F0000001000+i, "
         "nLanguage i%3, jdDateUpdated 2022-(i%12+1)-15, bActive (i != 5)"},
        {"BigCache",
         "BIG_RECORD",
         0x0A4B0010,
         {{"int", false, "nIndex", 1},
          {"long", true, "nKey", 1},
          {"long", false, "nNegative", 1},
          {"short", false, "nShort", 1},
          {"char", false, "cFlag", 1},
          {"char", false, "szCode", 11},
          {"JCHAR", false, "szDescription", 31},
          {"MATH_NUMERIC", false, "mnWhole", 1},
          {"MATH_NUMERIC", false, "mnThousandths", 1},
          {"MATH_NUMERIC", false, "mnNegative", 1},
          {"JDEDATE", false, "jdVaried", 1},
          {"JDEDATE", false, "jdFixed", 1},
          {"bool", false, "bOdd", 1},
          {"BOOL", false, "bTrue", 1},
          {"VOID", false, "idRef", 1},
          {"int", false, "nPercent", 1},
          {"JCHAR", false, "szUser", 11},
          {"char", false, "szBranch", 13},
          {"short", false, "nPeriod", 1},
          {"MATH_NUMERIC", false, "mnRate", 1}},
         BigRecord,
         "record i: nIndex i, nKey 7i+3, nNegative -i, nShort i%1000, cFlag 'Y' (i even) or 'N', "
         "szCode \"C<i, 7 digits>\", szDescription \"Record <i>\", mnWhole i, mnThousandths "
         "i*1.001, mnNegative -(i+1)/100, jdVaried (2000+i%25)-(i%12+1)-(i%28+1), jdFixed "
         "2030-12-31, bOdd (i odd), bTrue true, idRef 16i, nPercent i%100, szUser \"JDE\", "
         "szBranch \"M30\", nPeriod i%12+1, mnRate 0.4250"},
    };
    return kLayouts;
}

}  // namespace sondar::jdesim
