#include "plat/archive.h"

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes stored(void (*write)(plat::Archive&)) {
    Bytes bytes;
    plat::Archive ar(plat::Archive::Mode::store, bytes);
    write(ar);
    return bytes;
}

class ArchiveFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("archive_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static Bytes read_file(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::size_t files_in_dir() const {
        return std::size_t(std::distance(std::filesystem::directory_iterator(dir_), {}));
    }

    std::filesystem::path dir_;
};

TEST(Archive, WritesFixedWidthValuesLittleEndian) {
    const Bytes bytes = stored([](plat::Archive& ar) {
        ar << std::int32_t(0x01020304) << std::int16_t(-2) << std::uint8_t(0xAB) << 1.0 << std::int32_t(-1);
    });
    const Bytes expected = {0x04, 0x03, 0x02, 0x01, 0xFE, 0xFF, 0xAB, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F,
                            0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(bytes, expected);
}

TEST(Archive, RoundTripsEveryFixedWidthType) {
    Bytes bytes;
    {
        plat::Archive ar(plat::Archive::Mode::store, bytes);
        ar << std::int8_t(-5) << std::uint8_t(250) << std::int16_t(-30000) << std::uint16_t(65000)
           << std::int32_t(INT32_MIN) << std::uint32_t(0xDEADBEEF) << std::int64_t(INT64_MIN)
           << std::uint64_t(0x0123456789ABCDEFull) << 1.5f << -DBL_MAX << std::string("name");
        EXPECT_EQ(ar.position(), bytes.size());
    }
    plat::Archive ar(plat::Archive::Mode::load, bytes);
    std::int8_t i8;
    std::uint8_t u8;
    std::int16_t i16;
    std::uint16_t u16;
    std::int32_t i32;
    std::uint32_t u32;
    std::int64_t i64;
    std::uint64_t u64;
    float f;
    double d;
    std::string s;
    ar >> i8 >> u8 >> i16 >> u16 >> i32 >> u32 >> i64 >> u64 >> f >> d >> s;
    EXPECT_EQ(i8, -5);
    EXPECT_EQ(u8, 250);
    EXPECT_EQ(i16, -30000);
    EXPECT_EQ(u16, 65000);
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(i64, INT64_MIN);
    EXPECT_EQ(u64, 0x0123456789ABCDEFull);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(d, -DBL_MAX);
    EXPECT_EQ(s, "name");
    EXPECT_EQ(ar.remaining(), 0u);
}

TEST(Archive, StringLengthPrefixGrowsAtTheLimits) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        Bytes bytes;
        {
            plat::Archive ar(plat::Archive::Mode::store, bytes);
            ar.WriteString(text);
        }
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(c.prefix.size())), c.prefix);
        plat::Archive ar(plat::Archive::Mode::load, bytes);
        EXPECT_EQ(ar.ReadString(), text);
    }
}

TEST(Archive, KeepsUtf8BytesAsTheyAre) {
    const std::string text = "Stra\xC3\x9F" "e";
    Bytes bytes;
    {
        plat::Archive ar(plat::Archive::Mode::store, bytes);
        ar << text;
    }
    EXPECT_EQ(bytes.front(), 7);
    plat::Archive ar(plat::Archive::Mode::load, bytes);
    EXPECT_EQ(ar.ReadString(), text);
}

TEST(Archive, TruncatedDataThrowsEndOfFileNamingThePosition) {
    Bytes bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    plat::Archive ar(plat::Archive::Mode::load, bytes);
    std::int32_t first = 0;
    ar >> first;
    std::int32_t second = 0;
    try {
        ar >> second;
        FAIL() << "no exception";
    } catch (const plat::ArchiveEndOfFile& e) {
        EXPECT_EQ(e.cause(), plat::ArchiveException::Cause::end_of_file);
        EXPECT_NE(std::string(e.what()).find("at byte 4"), std::string::npos) << e.what();
    }
    EXPECT_EQ(second, 0);
}

TEST(Archive, ForeignStringLengthsAreRefusedBeforeAllocating) {
    struct Case {
        const char* name;
        Bytes bytes;
        plat::ArchiveException::Cause cause;
    };
    const Case cases[] = {
        {"32-bit length past the end", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 'a'},
         plat::ArchiveException::Cause::end_of_file},
        {"byte length past the end", {0x05, 'a', 'b'}, plat::ArchiveException::Cause::end_of_file},
        {"prefix cut short", {0xFF, 0x10}, plat::ArchiveException::Cause::end_of_file},
        {"wide-character marker", {0xFF, 0xFE, 0xFF, 0x01, 'a', 0}, plat::ArchiveException::Cause::bad_format},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = c.bytes;
        plat::Archive ar(plat::Archive::Mode::load, bytes);
        try {
            (void)ar.ReadString();
            ADD_FAILURE() << "no exception";
        } catch (const plat::ArchiveException& e) {
            EXPECT_EQ(e.cause(), c.cause) << e.what();
        }
    }
}

TEST_F(ArchiveFileTest, StoresToAFileAndLoadsTheSameBytes) {
    const auto path = dir_ / "model.bin";
    {
        plat::Archive ar(plat::Archive::Mode::store, path);
        ar << std::int32_t(7) << std::string("abc");
        ar.Close();
    }
    EXPECT_EQ(read_file(path), (Bytes{7, 0, 0, 0, 3, 'a', 'b', 'c'}));
    EXPECT_EQ(files_in_dir(), 1u);

    plat::Archive ar(plat::Archive::Mode::load, path);
    EXPECT_EQ(ar.remaining(), 8u);
    std::int32_t v = 0;
    std::string s;
    ar >> v >> s;
    EXPECT_EQ(v, 7);
    EXPECT_EQ(s, "abc");
    EXPECT_THROW(ar >> v, plat::ArchiveEndOfFile);
}

TEST_F(ArchiveFileTest, AStoreThatIsNotClosedLeavesTheOldFile) {
    const auto path = dir_ / "model.bin";
    {
        std::ofstream(path, std::ios::binary) << "old";
    }
    {
        plat::Archive ar(plat::Archive::Mode::store, path);
        ar << std::int32_t(1);
        // Destroyed without Close(), as when the writer failed half way.
    }
    EXPECT_EQ(read_file(path), (Bytes{'o', 'l', 'd'}));
    EXPECT_EQ(files_in_dir(), 1u);
}

TEST_F(ArchiveFileTest, MissingFilesAndFoldersAreFileErrors) {
    try {
        plat::Archive ar(plat::Archive::Mode::load, dir_ / "missing.bin");
        FAIL() << "no exception";
    } catch (const plat::ArchiveException& e) {
        EXPECT_EQ(e.cause(), plat::ArchiveException::Cause::file_error);
        EXPECT_NE(std::string(e.what()).find("missing.bin"), std::string::npos) << e.what();
    }
    EXPECT_THROW(plat::Archive(plat::Archive::Mode::store, dir_ / "no" / "such" / "folder.bin"),
                 plat::ArchiveException);
}

}  // namespace
