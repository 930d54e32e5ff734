// Zero-terminated texts, counts, derived file names and files replaced only when complete.
#include "authoring_fixture.h"
#include "qs_files.h"

#include <qm_file.h>

namespace {

using FilesTest = AuthoringTest;

TEST_F(FilesTest, ReadTextSplitsTheFileAtZeroBytesAndAlwaysTerminates) {
    std::string exact(1023, 'a');  // the longest text a slot holds, with its terminator
    std::string over(1500, 'b');   // longer than any buffer: cut, the rest read as the next text
    writeBytes(dir / "t.bin", texts({"one", "", exact, over, "last"}) + "tail");
    QM_File f = QM_File::openRead(win("t.bin").c_str());
    ASSERT_TRUE(f.ok());
    struct Want {
        bool terminated;
        std::string text;
    };
    const Want wants[] = {
        {true, "one"},
        {true, ""},
        {true, exact},
        {false, std::string(1023, 'b')},        // 1024 bytes came without a zero byte
        {true, std::string(1500 - 1024, 'b')},  // what follows them
        {true, "last"},
        {false, "tail"},  // the file ends before a terminator
        {false, ""},      // nothing left
    };
    for (const Want& w : wants) {
        char buf[1024 + 8];
        memset(buf, 'z', sizeof buf);
        EXPECT_EQ(ReadText(f.handle(), buf), w.terminated) << w.text.substr(0, 8);
        EXPECT_EQ(std::string(buf), w.text);
        EXPECT_EQ(buf[1024], 'z');
    }
}

TEST_F(FilesTest, WriteTextWritesTheTerminatorToo) {
    {
        QM_File f = QM_File::create(win("w.bin").c_str());
        ASSERT_TRUE(WriteText(f.handle(), "随机"));
        ASSERT_TRUE(WriteText(f.handle(), ""));
        ASSERT_TRUE(WriteText(f.handle(), "6"));
    }
    EXPECT_EQ(readBytes(dir / "w.bin"), texts({"随机", "", "6"}));
}

TEST(ParseCount, LeadingDigitsWithSignHeldToThirtyTwoBits) {
    const std::pair<const char*, int32_t> cases[] = {
        {"6", 6},
        {"06", 6},
        {"6x", 6},
        {"", 0},
        {"x6", 0},
        {"-3", -3},
        {"+4", 4},
        {" 5", 0},
        {"2147483647", 2147483647},
        {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1},
    };
    for (auto& [text, want] : cases) EXPECT_EQ(ParseCount(text), want) << text;
}

TEST(DerivedNames, ExtensionOfTheFileNameIsReplaced) {
    const std::pair<const char*, const char*> cases[] = {
        {"Z:\\game\\Data\\Game\\Books\\Meet.book", "Z:\\game\\Data\\Game\\Books\\Meet.idx"},
        {"Data\\Game\\Books\\Start", "Data\\Game\\Books\\Start.idx"},
        {"Z:\\w\\my.dir\\scene", "Z:\\w\\my.dir\\scene.idx"},  // a dot in a folder is not an extension
        {"Z:\\w\\a.b.book", "Z:\\w\\a.b.idx"},
        {"Meet.book", "Meet.idx"},
        {".book", ".book.idx"},  // a dot that starts the name
        {"Z:\\w\\.hidden", "Z:\\w\\.hidden.idx"},
        {"/tmp/out\\scene", "/tmp/out\\scene.idx"},
        {"/tmp/v1.2/scene", "/tmp/v1.2/scene.idx"},
        {"", ".idx"},
    };
    for (auto& [path, want] : cases) EXPECT_EQ(WithExtension(path, ".idx"), want) << path;
}

TEST(DerivedNames, FileNameStartsAfterTheLastSeparatorOutsideDoubleByteCharacters) {
    // "淺" is 0x9C 0x5C in code page 936: its second byte is a backslash.
    const std::pair<const char*, std::string> cases[] = {
        {"Z:\\game\\Books\\Meet.book", "Meet.book"},
        {"Meet.book", "Meet.book"},
        {"Z:\\淺", "淺"},
        {"Z:\\淺\\淺水.book", "淺水.book"},
        {"Z:\\dir\\", ""},
        {"/host/path/x.book", "x.book"},
    };
    for (auto& [path, want] : cases) EXPECT_EQ(std::string(path + FileNameOffset(path)), want) << path;
}

TEST_F(FilesTest, ReplacingFileKeepsTheOldContentUntilCommit) {
    writeBytes(dir / "p.prj", "old");
    {
        ReplacingFile f;
        ASSERT_TRUE(f.Begin(win("p.prj").c_str()));
        WriteText(f.handle(), "new");
        EXPECT_EQ(readBytes(dir / "p.prj"), "old");
    }  // dropped without Commit
    EXPECT_EQ(readBytes(dir / "p.prj"), "old");
    EXPECT_FALSE(fs::exists(dir / "p.prj.tmp"));
    ReplacingFile f;
    ASSERT_TRUE(f.Begin(win("p.prj").c_str()));
    WriteText(f.handle(), "new");
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(readBytes(dir / "p.prj"), texts({"new"}));
    EXPECT_FALSE(fs::exists(dir / "p.prj.tmp"));
}

TEST_F(FilesTest, ReplacingFileFailsAndCleansUpWhenTheMoveFails) {
    writeBytes(dir / "p.prj", "old");
    FileFault fault("move", "p.prj.tmp");
    ReplacingFile f;
    ASSERT_TRUE(f.Begin(win("p.prj").c_str()));
    WriteText(f.handle(), "new");
    EXPECT_FALSE(f.Commit());
    EXPECT_EQ(readBytes(dir / "p.prj"), "old");
    EXPECT_FALSE(fs::exists(dir / "p.prj.tmp"));
}

}  // namespace
