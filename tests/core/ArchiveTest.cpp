/*
 * Packs sample logs with command-line tools, loads the packed files and holds the outcome to what
 * the plain log gives. The fixture gives each test a fresh folder with copies of the samples;
 * Shell runs the packers there and Load passes the path, with an optional "::entry" at its end, to
 * LoadLog. Results, errors, warnings and models are then checked for intact, cut, damaged and
 * oversized input. Many loads run with one thread and with four, since both ways of reading must
 * agree. The packers must be installed, or Shell fails the test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModelSignature.h"
#include "TestSupport.h"
#include "load/LoadLog.h"
#include "platform/Archive.h"

namespace sondar {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are, which matters for the packed files that tests cut and
// alter. A file that cannot be opened gives an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Packed fixtures are made here with the packers' own command-line tools.
class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name make the folder unique, so test programs running side
        // by side do not touch each other's files.
        m_dir = fs::temp_directory_path() /
                ("sondar-archive-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run that ended before TearDown may have left under the same name.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        // Tests work on copies, so the samples in the source tree stay as they are.
        fs::copy_file(fs::path(SONDAR_SAMPLES) / "kernel-sample.log", m_dir / "kernel.log");
        fs::copy_file(fs::path(SONDAR_SAMPLES) / "jas-sample.log", m_dir / "jas.log");
        fs::copy_file(fs::path(SONDAR_SAMPLES) / "AddressBook.cds", m_dir / "AddressBook.cds");
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Runs a shell command in the fixture folder.
    void Shell(const std::string& command) {
        // The quotes keep a folder path with blanks in one piece, and && keeps the command from
        // running elsewhere if the cd fails.
        const std::string line = "cd '" + m_dir.string() + "' && " + command;
        // A failed ASSERT leaves only this helper: the test is marked as failed, but the caller
        // goes on with its next line.
        ASSERT_EQ(std::system(line.c_str()), 0) << command;
    }
    std::string Path(const std::string& name) const { return (m_dir / name).string(); }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the next step reads the file. An existing file of that name is replaced.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }

    static LoadOutcome Load(const std::string& path, LoadOptions options = {}) {
        return LoadLog(path, options);
    }
    // A kernel log of copies of the sample; with `noise`, each copy ends in
    // lines of random digits (the tail of its last message), so that it packs
    // about as well as a real log and not a thousand times smaller.
    void WriteLongKernelLog(const std::string& name, int copies, bool noise) {
        const std::string sample = ReadAll(m_dir / "kernel.log");
        // The constant seed gives the same digits at each call, so the file does not change from
        // run to run.
        test::XorShift random(7);
        std::string bytes;
        for (int i = 0; i < copies; ++i) {
            bytes += sample;
            // The noise adds 60 lines of 65 bytes, line end included, which is 3,900 bytes per
            // copy. With the 11,840 bytes of the sample, 200 copies make 3,148,000 bytes.
            for (int line = 0; noise && line < 60; ++line) {
                for (int c = 0; c < 64; ++c)
                    bytes += static_cast<char>('0' + random.Below(10));
                bytes += '\n';
            }
        }
        Write(name, bytes);
    }

    fs::path m_dir;
};

// Nine packings of two logs, each loaded with one and with four threads, must give the same model
// signature as the plain file.
TEST_F(ArchiveTest, EveryPackingGivesTheModelOfThePlainFile) {
    struct Case {
        const char* packing;
        const char* command;  // makes PACKED from LOG
        const char* name;
    };
    const Case cases[] = {
        {"gzip", "gzip -c LOG > PACKED", "x.gz"},
        {"bzip2", "bzip2 -c LOG > PACKED", "x.bz2"},
        {"xz", "xz -c LOG > PACKED", "x.xz"},
        {"zstd", "zstd -q -c LOG > PACKED", "x.zst"},
        {"lz4", "lz4 -q -c LOG > PACKED", "x.lz4"},
        {"zip", "zip -q PACKED LOG", "x.zip"},
        {"tar", "tar -cf PACKED LOG", "x.tar"},
        {"gzip", "tar -czf PACKED LOG", "x.tgz"},
        // The name says nothing: the content does.
        {"xz", "xz -c LOG > PACKED", "x.log"},
    };
    for (const char* log : {"kernel.log", "jas.log"}) {
        // The signature of the plain file is taken once per log and serves as the reference for
        // all its packings.
        const std::string plain = test::ModelSignature(*Load(Path(log)).model);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(log) + " as " + c.name);
            const std::string packed = std::string("packed-") + c.name;
            // The second log reuses the names of the first. Without the removal, zip would add
            // jas.log to the archive that already holds kernel.log, and the archive would no
            // longer have a single entry.
            fs::remove(m_dir / packed);
            std::string command = c.command;
            // Turns "tar -cf PACKED LOG" into "tar -cf packed-x.tar kernel.log". The search minds
            // upper and lower case, so LOG is not found inside a name such as packed-x.log.
            command.replace(command.find("PACKED"), 6, packed);
            command.replace(command.find("LOG"), 3, log);
            Shell(command);
            // Read line by line and on the threaded roads, whose jobs cross
            // the packer's blocks.
            for (unsigned threads : {1u, 4u}) {
                LoadOptions options;
                options.threads = threads;
                // Far below the 11,840 bytes of the kernel sample, so that even this small log is
                // cut into several jobs.
                options.jobBytes = 1000;
                LoadOutcome outcome = Load(Path(packed), options);
                ASSERT_EQ(outcome.result, LoadResult::Loaded) << outcome.error;
                EXPECT_EQ(outcome.warning, "");
                EXPECT_EQ(outcome.model->m_packing, c.packing);
                // The size of the log itself is expected for the tar cases too, so tar's headers
                // and padding do not count.
                EXPECT_EQ(outcome.unpackedBytes, fs::file_size(m_dir / log));
                // When a sole entry is opened without naming it, the path stays that of the
                // archive, with no "::" part.
                EXPECT_EQ(outcome.model->m_logPath, Path(packed));
                // Path and packing differ from the plain load by design. Both are set to the plain
                // values, so that a difference left in the signature comes from the entries or
                // other parts of the model.
                outcome.model->m_logPath = Path(log);
                outcome.model->m_packing.clear();
                EXPECT_EQ(test::ModelSignature(*outcome.model), plain);
            }
        }
    }
    const LoadOutcome plain = Load(Path("kernel.log"));
    EXPECT_EQ(plain.model->m_packing, "");
    // Zero stands for a file that was not unpacked at all, not for an empty one.
    EXPECT_EQ(plain.unpackedBytes, 0u);
}

// Covers listing an archive, telling archives from single packed streams, opening an entry by
// name, and the exact error for each way a name can be wrong.
TEST_F(ArchiveTest, AnArchiveOfSeveralLogsOpensTheEntryNamed) {
    // In mail.zip the file that is not a log is packed first, so the order checked below cannot
    // come from the archive itself. One.zip has a single entry for the case without a name.
    Shell(
        "mkdir logs && cp jas.log logs/web.log && zip -q mail.zip AddressBook.cds kernel.log "
        "logs/web.log && zip -q one.zip jas.log");
    std::vector<platform::ArchiveEntry> entries;
    std::string error;
    ASSERT_TRUE(platform::ListArchive(Path("mail.zip"), entries, error)) << error;
    platform::LogsFirst(entries);
    std::string listed;
    for (const auto& e : entries)
        listed += e.name + " " + std::to_string(e.size) + "\n";
    // The sizes are those of the unpacked files. Both logs now stand before AddressBook.cds,
    // though it was packed ahead of them.
    EXPECT_EQ(listed, "kernel.log 11840\nlogs/web.log 3258\nAddressBook.cds 451\n");

    // What holds entries is told from the unpacked start, not from the packing.
    Shell("gzip -c kernel.log > one.gz && tar -czf logs.tgz kernel.log jas.log");
    // A gzipped tar holds entries and a gzipped log does not, though both are gzip on the outside.
    // A file that does not exist gives false rather than an error.
    for (const auto& [name, holds] : {std::pair{"mail.zip", true},
                                      {"logs.tgz", true},
                                      {"one.gz", false},
                                      {"kernel.log", false},
                                      {"gone", false}})
        EXPECT_EQ(platform::HoldsEntriesInside(Path(name)), holds) << name;

    // The entry is named by its full path in the archive, folder included.
    LoadOutcome web = Load(Path("mail.zip") + "::logs/web.log");
    ASSERT_EQ(web.result, LoadResult::Loaded) << web.error;
    EXPECT_EQ(web.model->m_format, 1u);
    // Here the entry is part of the model's path, since the archive alone would not say which log
    // was opened.
    EXPECT_EQ(web.model->m_logPath, Path("mail.zip") + "::logs/web.log");
    EXPECT_EQ(web.model->m_packing, "zip");

    LoadOutcome kernel = Load(Path("mail.zip") + "::kernel.log");
    ASSERT_EQ(kernel.result, LoadResult::Loaded);
    // The two entries of one archive come out with different formats, 1 for the JAS log and 0 for
    // the kernel log, so the format follows the entry's content.
    EXPECT_EQ(kernel.model->m_format, 0u);

    // The only entry needs no name.
    LoadOutcome only = Load(Path("one.zip"));
    ASSERT_EQ(only.result, LoadResult::Loaded) << only.error;
    EXPECT_EQ(only.model->m_format, 1u);

    struct Refusal {
        std::string path;
        LoadResult result;
        std::string error;
    };
    // The name web.log is refused because only the full name logs/web.log matches. The last case
    // is found and unpacked but not recognised, so its result is UnknownFormat and its error is
    // the bare path.
    const Refusal refusals[] = {
        {Path("mail.zip"), LoadResult::CannotOpen,
         Path("mail.zip") + ": the archive holds 3 files: name one as ARCHIVE::ENTRY"},
        {Path("mail.zip") + "::web.log", LoadResult::CannotOpen,
         Path("mail.zip") + "::web.log: no entry \"web.log\" in the archive"},
        {Path("kernel.log") + "::x", LoadResult::CannotOpen,
         Path("kernel.log") + "::x: " + Path("kernel.log") + " is not an archive"},
        // Not a log: what any unknown file gets.
        {Path("mail.zip") + "::AddressBook.cds", LoadResult::UnknownFormat,
         Path("mail.zip") + "::AddressBook.cds"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.path);
        const LoadOutcome outcome = Load(r.path);
        EXPECT_EQ(outcome.result, r.result);
        EXPECT_EQ(outcome.error, r.error);
    }
}

// A "::" may be part of a real file name, so the split depends on what exists on disk and not on
// the text alone.
TEST_F(ArchiveTest, EntryPathsSplitAtTheFirstFileThere) {
    // An empty file is enough, since only its existence matters to the split.
    Shell("touch 'odd::name.log' && mkdir dir::x");
    struct Case {
        std::string path, file, entry;
    };
    // In kernel.log::a::b the part before the first "::" is a file, so the rest, "a::b", is the
    // entry with its own "::" kept. With gone.zip::a no leading part is a file, so the whole text
    // stays the file and the entry is empty.
    const Case cases[] = {
        {Path("kernel.log"), Path("kernel.log"), ""},
        {Path("kernel.log") + "::a::b", Path("kernel.log"), "a::b"},
        {Path("odd::name.log"), Path("odd::name.log"), ""},  // a file of that name is the file
        {Path("dir::x") + "/y", Path("dir::x") + "/y", ""},  // a folder holds no entries
        {Path("gone.zip") + "::a", Path("gone.zip") + "::a", ""},
    };
    for (const Case& c : cases) {
        const platform::EntryPath split = platform::SplitEntryPath(c.path);
        EXPECT_EQ(split.file, c.file) << c.path;
        EXPECT_EQ(split.entry, c.entry) << c.path;
    }
    // The folder and the packer's suffix are dropped, while .tgz turns into .tar because a tar is
    // what remains after unpacking. The test creates none of these files, so the names are worked
    // out from the text.
    EXPECT_EQ(platform::StreamEntryName("/x/k.log.gz"), "k.log");
    EXPECT_EQ(platform::StreamEntryName("logs.tgz"), "logs.tar");
    EXPECT_EQ(platform::StreamEntryName("k.log"), "k.log");
}

// Damage after some readable data gives a loaded model with a warning; damage before any readable
// data gives an error and no model.
TEST_F(ArchiveTest, ACutOrDamagedFileLoadsWhatCouldBeRead) {
    WriteLongKernelLog("long.log", 200, true);  // 3.1 MB
    const LoadOutcome whole = Load(Path("long.log"));
    ASSERT_EQ(whole.result, LoadResult::Loaded);
    // The entry count of the undamaged log is the upper bound for each damaged load below.
    const std::size_t all = whole.model->m_entries.size();
    for (const char* command : {"gzip -c", "xz -c", "zstd -q -c", "bzip2 -c"}) {
        // One name without a packer's suffix serves all four commands, so the format has to be
        // told from the content. The redirection overwrites the file of the round before.
        Shell(std::string(command) + " long.log > long.packed");
        const std::string packed = ReadAll(m_dir / "long.packed");
        // bzip2 gives nothing before its first 900 kB block is whole.
        for (double share : {0.97, 0.6, 0.35}) {
            SCOPED_TRACE(std::string(command) + " cut at " + std::to_string(share));
            // Keeps the leading share of the packed bytes: at 0.35, a file of 1,000,000 bytes is
            // cut to its first 350,000.
            Write("cut.packed", packed.substr(0, std::size_t(double(packed.size()) * share)));
            for (unsigned threads : {1u, 4u}) {
                LoadOptions options;
                options.threads = threads;
                const LoadOutcome cut = Load(Path("cut.packed"), options);
                // A cut file still counts as loaded. The damage shows only in the warning, so a
                // caller that looks at the result alone would miss it.
                ASSERT_EQ(cut.result, LoadResult::Loaded) << cut.error;
                EXPECT_TRUE(
                    cut.warning.starts_with(Path("cut.packed") + ": damaged or cut short ("))
                    << cut.warning;
                const std::size_t n = cut.model->m_entries.size();
                EXPECT_GT(n, 0u);
                // Even with 97 percent of the packed bytes there, entries must be missing. An
                // equal count would mean the cut went unnoticed or hit nothing.
                EXPECT_LT(n, all);
                // What was read is the start of the log, entry for entry (the
                // last may have lost its end).
                for (std::size_t i = 0; i + 1 < n; ++i)
                    ASSERT_EQ(cut.model->m_entries[i]->m_message.view(),
                              whole.model->m_entries[i]->m_message.view())
                        << i;
            }
        }
        // Cut before anything could be unpacked: the reason, and no model.
        Write("cut.packed", packed.substr(0, 40));
        // Forty bytes are too few to yield log text, so the same message now arrives as the error
        // and not as a warning.
        const LoadOutcome nothing = Load(Path("cut.packed"));
        EXPECT_EQ(nothing.result, LoadResult::CannotOpen) << command;
        EXPECT_TRUE(nothing.error.starts_with(Path("cut.packed") + ": damaged or cut short ("))
            << nothing.error;
        EXPECT_EQ(nothing.model, nullptr);
    }
    // A block of the middle overwritten: the check sum or the decoder finds it.
    Shell("gzip -c long.log > long.gz");
    std::string corrupt = ReadAll(m_dir / "long.gz");
    // XOR with a value other than zero changes each of the 64 bytes for certain. Writing fixed
    // values could leave some bytes as they were.
    for (std::size_t i = corrupt.size() / 2; i < corrupt.size() / 2 + 64; ++i)
        corrupt[i] = static_cast<char>(corrupt[i] ^ 0x5a);
    Write("corrupt.gz", corrupt);
    const LoadOutcome damaged = Load(Path("corrupt.gz"));
    ASSERT_EQ(damaged.result, LoadResult::Loaded) << damaged.error << damaged.warning;
    // Only the word "damaged" is required, because what follows it depends on how the fault is
    // found.
    EXPECT_TRUE(damaged.warning.starts_with(Path("corrupt.gz") + ": damaged")) << damaged.warning;
    EXPECT_LT(damaged.model->m_entries.size(), all);
    // A damaged entry of a zip leaves the other entries whole.
    Shell("cp long.log b.log && zip -q two.zip long.log b.log");
    // The two entries are copies of one log and pack to the same size, so each takes about half of
    // the archive. A byte at one quarter therefore lies in the data of long.log, the first entry.
    std::string zip = ReadAll(m_dir / "two.zip");
    zip[zip.size() / 4] = static_cast<char>(zip[zip.size() / 4] ^ 0x5a);
    Write("two.zip", zip);
    EXPECT_NE(Load(Path("two.zip") + "::long.log").warning, "");
    const LoadOutcome other = Load(Path("two.zip") + "::b.log");
    EXPECT_EQ(other.warning, "");
    // Entry b.log must give the full count, which shows that damage in one entry does not reach
    // its neighbour.
    EXPECT_EQ(other.model->m_entries.size(), all);
}

// Limits apply to what comes out while unpacking, in relation to the packed size and in total.
// Passing either one ends the load without a model.
TEST_F(ArchiveTest, ABombIsRefusedByTheBytesItProduces) {
    // 12 MB of log lines, packed a hundred times smaller and more.
    WriteLongKernelLog("big.log", 1000, false);
    // The log is gzipped twice in bomb.gz.gz, so the limit has to hold through nested layers and
    // not only for the outer one.
    Shell(
        "zstd -q -19 -c big.log > bomb.zst && gzip -c big.log | gzip -c > bomb.gz.gz && "
        "zip -q bomb.zip big.log");
    LoadOptions options;
    // 2 << 20 is 2,097,152 bytes, well below the 11,840,000 bytes of the log, so the ratio of 50
    // comes into play before the log is fully unpacked.
    options.unpackLimits.ratioFrom = 2 << 20;
    options.unpackLimits.maxRatio = 50;
    for (const char* name : {"bomb.zst", "bomb.gz.gz", "bomb.zip"}) {
        SCOPED_TRACE(name);
        for (unsigned threads : {1u, 4u}) {
            options.threads = threads;
            const LoadOutcome outcome = Load(Path(name), options);
            EXPECT_EQ(outcome.result, LoadResult::Failed);
            // Unlike a cut file, a refused one does not keep the part read so far.
            EXPECT_EQ(outcome.model, nullptr);
            EXPECT_EQ(outcome.error, Path(name) +
                                         ": refused: it unpacks to more than 50 times its "
                                         "packed size (a decompression bomb)");
        }
        std::vector<platform::ArchiveEntry> entries;
        std::string error;
        if (std::string(name) != "bomb.zip") {  // the zip's header gives the size
            // Listing has to unpack the single streams to look inside, so it takes the same
            // limits. Its error carries no path, unlike the one from the load.
            EXPECT_FALSE(platform::ListArchive(Path(name), entries, error, options.unpackLimits));
            EXPECT_EQ(error,
                      "refused: it unpacks to more than 50 times its packed size (a "
                      "decompression bomb)");
        }
    }
    // However well it packs, never more than the limit in all.
    options.unpackLimits = {};
    // 3 << 20 is 3,145,728 bytes, about a quarter of the log. The other limits were put back to
    // their defaults just before, so the total and not the ratio of 50 stops this load.
    options.unpackLimits.maxBytes = 3 << 20;
    const LoadOutcome outcome = Load(Path("bomb.zst"), options);
    EXPECT_EQ(outcome.result, LoadResult::Failed);
    EXPECT_EQ(outcome.error, Path("bomb.zst") +
                                 ": refused: it unpacks to more than 3 MiB, more than this "
                                 "machine can hold");
    // Within the limits, the same file loads.
    EXPECT_EQ(Load(Path("bomb.zst")).result, LoadResult::Loaded);
}

// Keeps each pair of bytes read and file size in the order of arrival, so a test can check the
// whole sequence after the load.
class RecordedProgress final : public ILoadProgress {
public:
    bool OnProgress(std::uint64_t read, std::uint64_t size) override {
        reports.emplace_back(read, size);
        return true;
    }
    std::vector<std::pair<std::uint64_t, std::uint64_t>> reports;
};

// Progress is measured in bytes of the packed file, whose size is known from the start, and not in
// unpacked bytes.
TEST_F(ArchiveTest, AStreamReportsTheShareOfThePackedFileRead) {
    WriteLongKernelLog("long.log", 200, true);
    Shell("gzip -c long.log > long.gz");
    const auto packed = fs::file_size(m_dir / "long.gz");
    for (unsigned threads : {1u, 4u}) {
        LoadOptions options;
        options.threads = threads;
        // A step of 1,048,576 bytes fits three times into the 3,148,000 bytes of the unpacked log,
        // which leaves room for the two or more reports expected below.
        options.progressStep = 1 << 20;
        RecordedProgress progress;
        ASSERT_EQ(LoadLog(Path("long.gz"), options, &progress).result, LoadResult::Loaded);
        ASSERT_GE(progress.reports.size(), 2u);
        std::uint64_t last = 0;
        for (const auto& [read, size] : progress.reports) {
            EXPECT_EQ(size, packed);
            // Equal values are allowed: a packer's block can yield much text without more of the
            // file being read. Only a step back is wrong.
            EXPECT_GE(read, last);
            last = read;
        }
        // The last report must reach the full packed size, or a progress display would stop short
        // of the end.
        EXPECT_EQ(progress.reports.back().first, packed);
    }
}

}  // namespace
}  // namespace sondar
