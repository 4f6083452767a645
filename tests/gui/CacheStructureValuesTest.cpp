#include "cache/ValueFormat.h"

#include <QDate>
#include <QLocale>
#include <QTest>

#include <dlfcn.h>

#include <cstring>
#include <vector>

using namespace sondar;
using namespace sondar::gui;

// Lets a byte vector be stored in a QVariant and so be used as a column of the test table.
Q_DECLARE_METATYPE(std::vector<unsigned char>)

class CacheStructureValuesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before the test functions and their data. Dates are written in the default locale, so
    // without this the expected "2/29/2008" would depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void everyType_data();
    void everyType();
    void numbersGoThroughTheFormatter();
    void numbersFromTheKernelLibrary();
};

namespace {

CMember Member(std::int32_t code, std::int32_t size, std::int32_t length = 1) {
    CMember m;
    m.m_typeCode = code;
    m.m_elementSize = size;
    m.m_arrayLength = length;
    return m;
}

CMember Pointer(std::int32_t code) {
    CMember m = Member(code, kPointerSize);
    m.m_pointer = true;
    return m;
}

// Takes ints so that values such as 0xFF can be written plainly; the range constructor converts
// them to bytes one by one.
std::vector<unsigned char> Bytes(std::initializer_list<int> values) {
    return {values.begin(), values.end()};
}

std::vector<unsigned char> Text(const char* text, std::size_t size) {
    std::vector<unsigned char> bytes(size, 0);
    // Copies no more than the size asked for and leaves the rest zero, so Text("abc", 3) has no
    // terminator at all.
    std::memcpy(bytes.data(), text, std::min(size, std::strlen(text)));
    return bytes;
}

std::vector<unsigned char> Date(int year, int month, int day) {
    std::vector<unsigned char> bytes;
    // Year, month and day are 16-bit values with the low byte first: 2008 is 0x07D8 and gives D8
    // 07. A negative year works too, -2008 giving 28 F8.
    for (int v : {year, month, day}) {
        bytes.push_back(static_cast<unsigned char>(v & 0xFF));
        bytes.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
    }
    return bytes;
}

// The cell of a member that starts at `offset` of `record`; the record is held
// in a buffer of exactly its size, so a read past it shows under the sanitizer.
QString Cell(const CMember& member, const std::vector<unsigned char>& record,
             std::int64_t offset = 0, FormatMathNumericFn formatter = nullptr) {
    const std::vector<unsigned char> exact(record);
    return FormatValue(member, MemberBytes(member, exact, offset), formatter);
}

}  // namespace

void CacheStructureValuesTest::everyType_data() {
    QTest::addColumn<CMember>("member");
    QTest::addColumn<std::vector<unsigned char>>("record");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<QString>("cell");

    const CMember unsignedInt = [] {
        CMember m = Member(kTypeInt, 4);
        m.m_unsigned = true;
        return m;
    }();
    // Low byte first: 39 30 00 00 is 0x3039, which is 12345.
    QTest::newRow("int") << Member(kTypeInt, 4) << Bytes({0x39, 0x30, 0, 0}) << 0ll << "12345";
    QTest::newRow("int negative") << Member(kTypeInt, 4) << Bytes({0xFE, 0xFF, 0xFF, 0xFF}) << 0ll
                                  << "-2";
    // The unsigned flag does not change the text: four bytes of FF read -1, not 4294967295.
    QTest::newRow("unsigned shown signed")
        << unsignedInt << Bytes({0xFF, 0xFF, 0xFF, 0xFF}) << 0ll << "-1";
    QTest::newRow("long array: first element")
        << Member(kTypeLong, 4, 2) << Bytes({7, 0, 0, 0, 9, 0, 0, 0}) << 0ll << "7";
    // The element size decides how much is read, not the type: 01 02 is 0x0201, or 513, and the FF
    // bytes behind it are left alone.
    QTest::newRow("long of two bytes")
        << Member(kTypeLong, 2) << Bytes({1, 2, 0xFF, 0xFF}) << 0ll << "513";
    // From offset 3 only 7F 01 are left of the five bytes; the missing high bytes count as zero,
    // so the value is 0x017F, or 383.
    QTest::newRow("int cut by the record end")
        << Member(kTypeInt, 4) << Bytes({0, 0, 0xFF, 0x7F, 0x01}) << 3ll << "383";
    // The offset equals the record's size, so no byte is left and the number is 0.
    QTest::newRow("int past the record") << Member(kTypeInt, 4) << Bytes({1, 2}) << 2ll << "0";
    QTest::newRow("char") << Member(kTypeChar, 1, 8) << Text("ABC\0xyz", 8) << 0ll << "ABC";
    // Byte 80 is the euro sign in Windows-1252, while in Latin-1 it is a control character, so
    // this row tells the two apart.
    QTest::newRow("char code page")
        << Member(kTypeChar, 1, 4) << Bytes({0x80, 0xE9, 0, 0}) << 0ll << QString::fromUtf8("€é");
    QTest::newRow("char without a zero stops at the member end")
        << Member(kTypeChar, 1, 3) << Text("abcdef", 6) << 0ll << "abc";
    // The member claims 100 characters, but from offset 2 the record holds four.
    QTest::newRow("char longer than the record")
        << Member(kTypeChar, 1, 100) << Text("abcdef", 6) << 2ll << "cdef";
    QTest::newRow("char of length 0") << Member(kTypeChar, 1, 0) << Text("abc", 3) << 0ll << "";
    QTest::newRow("char of negative length")
        << Member(kTypeChar, 1, -5) << Text("abc", 3) << 0ll << "";
    // Units of two bytes, low byte first; the third unit is zero and ends the text before the x.
    QTest::newRow("JCHAR") << Member(kTypeJChar, 2, 4) << Bytes({'H', 0, 0xE9, 0, 0, 0, 'x', 0})
                           << 0ll << QString::fromUtf8("Hé");
    // Five bytes hold two whole units, and the odd byte at the end is dropped.
    QTest::newRow("JCHAR odd bytes left")
        << Member(kTypeJChar, 2, 11) << Bytes({'a', 0, 'b', 0, 'c'}) << 0ll << "ab";
    QTest::newRow("JCHAR beyond 8 bits")
        << Member(kTypeJChar, 2, 2) << Bytes({0xAC, 0x20, 0, 0}) << 0ll << QString::fromUtf8("€");
    QTest::newRow("MATH_NUMERIC without the formatter")
        << Member(kTypeMathNumeric, 50) << std::vector<unsigned char>(50, '1') << 0ll << "N/A";
    // The short date of en_US, with the year in full: a century apart reads apart.
    QTest::newRow("JDEDATE") << Member(kTypeJdeDate, 6) << Date(2008, 2, 29) << 0ll << "2/29/2008";
    QTest::newRow("JDEDATE a century before")
        << Member(kTypeJdeDate, 6) << Date(1908, 2, 29) << 0ll << "2/29/1908";
    QTest::newRow("JDEDATE 1900") << Member(kTypeJdeDate, 6) << Date(1900, 1, 1) << 0ll
                                  << "1/1/1900";
    QTest::newRow("JDEDATE 2000") << Member(kTypeJdeDate, 6) << Date(2000, 1, 1) << 0ll
                                  << "1/1/2000";
    QTest::newRow("JDEDATE last year")
        << Member(kTypeJdeDate, 6) << Date(9999, 12, 31) << 0ll << "12/31/9999";
    // Year 100 is the lowest that gives a date, padded to four digits, and 9999 the highest; the
    // rows for 99 and 10000 below give an empty cell.
    QTest::newRow("JDEDATE first year")
        << Member(kTypeJdeDate, 6) << Date(100, 1, 1) << 0ll << "1/1/0100";
    QTest::newRow("JDEDATE 0/0/0") << Member(kTypeJdeDate, 6) << Date(0, 0, 0) << 0ll << "";
    QTest::newRow("JDEDATE 2008/2/30") << Member(kTypeJdeDate, 6) << Date(2008, 2, 30) << 0ll << "";
    // 1900 was not a leap year, unlike 2008, so the same day and month are refused here.
    QTest::newRow("JDEDATE 1900/2/29") << Member(kTypeJdeDate, 6) << Date(1900, 2, 29) << 0ll << "";
    QTest::newRow("JDEDATE year 99") << Member(kTypeJdeDate, 6) << Date(99, 12, 31) << 0ll << "";
    QTest::newRow("JDEDATE year 10000")
        << Member(kTypeJdeDate, 6) << Date(10000, 1, 1) << 0ll << "";
    QTest::newRow("JDEDATE month 13") << Member(kTypeJdeDate, 6) << Date(2008, 13, 1) << 0ll << "";
    QTest::newRow("JDEDATE negative year")
        << Member(kTypeJdeDate, 6) << Date(-2008, 1, 1) << 0ll << "";
    // Starting at offset 2 leaves four of the six bytes; a date is not completed with zeros but
    // shown as empty.
    QTest::newRow("JDEDATE cut short") << Member(kTypeJdeDate, 6) << Date(2008, 2, 1) << 2ll << "";
    QTest::newRow("bool") << Member(kTypeBool, 4) << Bytes({1, 0, 0, 0}) << 0ll << "True";
    // As a four-byte number this is 256 and not zero, yet it reads False: a bit set in the second
    // byte does not count.
    QTest::newRow("bool 0x00000100")
        << Member(kTypeBool, 4) << Bytes({0, 1, 0, 0}) << 0ll << "False";
    QTest::newRow("bool with no bytes") << Member(kTypeBool, 4) << Bytes({1}) << 1ll << "False";
    // The casts give the list a single element type, since it mixes type constants with plain
    // numbers that stand for no handled type.
    for (std::int32_t code :
         {std::int32_t{kTypeShort}, std::int32_t{kTypeByte}, std::int32_t{kTypeVoid}, 0, 11, -1})
        QTest::addRow("type %d", int(code))
            << Member(code, 2) << Bytes({1, 2, 3, 4}) << 0ll << "Not Handled";
    // Being a pointer is decided before the type: types with a format of their own, and kTypeShort
    // which has none, show the same word.
    for (MemberType code :
         {kTypeInt, kTypeChar, kTypeJChar, kTypeMathNumeric, kTypeJdeDate, kTypeBool, kTypeShort})
        QTest::addRow("pointer to type %d", int(code))
            << Pointer(code) << Bytes({1, 2, 3, 4}) << 0ll << "Pointer";
}

void CacheStructureValuesTest::everyType() {
    QFETCH(CMember, member);
    QFETCH(std::vector<unsigned char>, record);
    QFETCH(qint64, offset);
    QFETCH(QString, cell);
    QCOMPARE(Cell(member, record, offset), cell);
}

namespace {

// A global because the formatter is passed as a plain function pointer, which cannot carry state
// of its own.
std::vector<unsigned char> g_seen;

// Stands in for the kernel: keeps the record it was given and writes a text
// that fills the whole output, with no terminator of its own.
std::int32_t RecordingFormatter(char16_t* output, const void* record) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    // Reads the full size whatever the member held, so the caller must pass a buffer of
    // kMathNumericSize bytes even for a truncated record.
    g_seen.assign(bytes, bytes + kMathNumericSize);
    // The constant counts bytes and the output is written in units of two bytes, hence the half.
    for (int i = 0; i < kMathNumericOutputBytes / 2; ++i)
        output[i] = u'7';
    return 0;
}

}  // namespace

void CacheStructureValuesTest::numbersGoThroughTheFormatter() {
    // A member of 50 bytes of which the record holds only 10: the formatter
    // sees those 10 and zeros, and the text stops before the output's end.
    std::vector<unsigned char> record(14, '5');
    // Offset 4 in a record of 14 bytes leaves the 10 that the formatter should see.
    const QString cell = Cell(Member(kTypeMathNumeric, 50), record, 4, &RecordingFormatter);
    // The formatter filled the output to its last unit, but 63 characters come back: the text must
    // end within the buffer even if the formatter writes no terminator.
    QCOMPARE(cell, QString(63, QLatin1Char('7')));
    std::vector<unsigned char> expected(kMathNumericSize, 0);
    std::fill_n(expected.begin(), 10, '5');
    QVERIFY(g_seen == expected);
}

void CacheStructureValuesTest::numbersFromTheKernelLibrary() {
    // RTLD_NOW resolves the library's symbols here, so a missing dependency fails at this line
    // with dlerror's text and not later in the call.
    void* library = dlopen(SONDAR_JDEKRNL, RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(library, dlerror());
    auto format = reinterpret_cast<FormatMathNumericFn>(dlsym(library, "FormatMathNumeric"));
    QVERIFY(format);
    std::vector<unsigned char> record(kMathNumericSize, 0);
    std::memcpy(record.data(), "1234567", 7);
    // With these two bytes set, the digits 1234567 become -12345.67: one gives the sign and the
    // other the number of decimals.
    record[33] = '-';
    record[36] = 2;
    QCOMPARE(Cell(Member(kTypeMathNumeric, 50), record, 0, format), QStringLiteral("-12345.67"));
    // A letter among the digits makes the formatting fail, and the cell is then empty and not
    // partly filled.
    record[3] = 'x';
    QCOMPARE(Cell(Member(kTypeMathNumeric, 50), record, 0, format), QString());
    // Only after the last call: the function pointer is no longer valid once the library is
    // unloaded.
    dlclose(library);
}

// No widget is used, so an application object without a GUI is enough and the test needs no
// display.
QTEST_GUILESS_MAIN(CacheStructureValuesTest)
#include "CacheStructureValuesTest.moc"
