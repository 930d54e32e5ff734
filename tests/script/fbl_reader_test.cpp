/*
 * Drives an FblReader over texts in memory and files on disk, and checks what it returns, where it
 * stops and which error it leaves behind. The bulk is a table: run() turns a string of one-letter
 * calls into one line of text, and a single parameterised test compares that line with the
 * expected one. The separate tests cover what such a trace cannot show, such as positions, buffer
 * ownership, reloading and copying. The reader keeps its position and its error between calls, so
 * the order of calls is part of what each case checks.
 */
#include "qm_fbl.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Runs a sequence of reader calls and describes what each returned:
//   C nextCommand(label)  -> "#Name" or "null/eN"
//   A readArg             -> "[word]" or "fail/eN"
//   I readInt             -> the number or "fail/eN"
//   S readString          -> "\"text\"" or "fail/eN"
//   L skipLine            -> "-"
std::string run(FblReader& r, const char* label, const std::string& ops) {
    std::string out;
    for (char op : ops) {
        if (!out.empty()) out += ' ';
        char buffer[FBL_BUFFER_SIZE];
        // Without this fill, a zero byte left on the stack could hide a missing terminator from
        // the memchr check below.
        std::memset(buffer, 'Z', sizeof buffer);
        bool ok = true;
        std::string value;
        switch (op) {
        case 'C': {
            const char* name = r.nextCommand(label);
            ok = name != nullptr;
            if (ok) value = std::string("#") + name;
            break;
        }
        case 'A':
            ok = r.readArg(buffer);
            value = std::string("[") + buffer + "]";
            break;
        case 'I': {
            // A marker value: if readInt reported success without storing a number, -777 would
            // show up in the trace.
            int32_t v = -777;
            ok = r.readInt(&v);
            value = std::to_string(v);
            break;
        }
        case 'S':
            ok = r.readString(buffer);
            value = std::string("\"") + buffer + "\"";
            break;
        case 'L':
            r.skipLine();
            value = "-";
            break;
        }
        // Every buffer handed out must be terminated within its size, even after a failure.
        if (op == 'A' || op == 'S') {
            EXPECT_NE(std::memchr(buffer, 0, sizeof buffer), nullptr);
        }
        // On failure the collected value is dropped and r.error is printed instead. That field may
        // still hold the code of an earlier failure: in "#A fail/e4 null/e4 #B" the second e4 is
        // only left over from readString.
        out += ok ? value : (op == 'C' ? "null/e" : "fail/e") + std::to_string(r.error);
    }
    return out;
}

// One row of the table. A null label means reading on from the current position, and ops holds the
// letters run() understands. The text reaches the reader through c_str(), so a NUL inside it would
// end it early; the file test covers that byte instead.
struct Case {
    const char* name;
    std::string text;
    const char* label;
    const char* ops;
    std::string expected;
};

std::string rep(size_t n, char c) { return std::string(n, c); }
std::string lines(int n, const std::string& line) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line + "\n";
    return s;
}

// In "scan limit exceeded" the failed readString leaves the line break unread, so 1 + 4095 bytes
// precede '#', which becomes the 4097th; that call gives up and the next one goes on to #B. In "a
// comment counts once" five comment lines of 1003 bytes make 5015, past the limit, yet #B is
// found. The "cut" rows keep 1023 bytes but consume the whole name, word or string, so the number
// after it is still read correctly.
const Case kCases[] = {
    {"statement", "#SizeWindow 480,272;\n", nullptr, "CAAC", "#SizeWindow [480] [272] null/e0"},
    {"blank then semicolon reads zero", "#Cmd ;", nullptr, "CI", "#Cmd 0"},
    {"comment hides a command", "// #Hidden 1;\n#Shown 2;", nullptr, "CI", "#Shown 2"},
    {"single slash is a plain byte", "a/b#Cmd x;", nullptr, "CA", "#Cmd [x]"},
    {"comment ends at CR", "//x\r#A;", nullptr, "C", "#A"},
    {"text between statements skipped", "junk\r\n  ## #A 1;\nmore words\n#B 2;", nullptr, "CCICI", "## #A 1 #B 2"},
    {"missing label", "&Other\n#A;", "Main", "C", "null/e6"},
    {"label selects its section, later calls continue", "&A\n#X;\n#End;\n&B #Y 1;\n#End;\n#Z;", "B", "CICC",
     "#Y 1 null/e0 #Z"},
    {"label is matched whole", "&AB #X;\n&A #Y;", "A", "C", "#Y"},
    {"label inside comment ignored", "//&A\n#X;\n&A;#Y;", "A", "C", "#Y"},
    {"label ended by data", "#A;\n&Lab", "Lab", "C", "null/e6"},
    {"End without terminator eats the next line", "#End\n#B;", nullptr, "C", "#End\n#B"},
    {"tab does not separate", "#Cmd\tx;", nullptr, "C", "#Cmd\tx"},
    {"data ends in command name", "#A;#Cmd", nullptr, "CC", "#A null/e2"},
    {"data ends in word", "#Cmd 12", nullptr, "CA", "#Cmd fail/e5"},
    {"data ends while skipping separators", "#Cmd  , ,", nullptr, "CI", "#Cmd fail/e5"},
    {"semicolon at once is an empty word", "#Cmd ;", nullptr, "CA", "#Cmd []"},
    {"line breaks belong to words", "#Cmd a\r\nb;", nullptr, "CA", "#Cmd [a\r\nb]"},
    {"commas and blanks between words", "#P ,, 1 ,2,,3;", nullptr, "CIII", "#P 1 2 3"},
    {"string over two lines", "#Say \"one\ntwo\";", nullptr, "CS", "#Say \"one\ntwo\""},
    {"string keeps separators", "#Say x, \"a, b; c\";", nullptr, "CS", "#Say \"a, b; c\""},
    {"line break before quote", "#Say \n\"x\";", nullptr, "CS", "#Say fail/e4"},
    {"end before quote", "#Say ", nullptr, "CS", "#Say fail/e4"},
    {"unterminated string keeps the error", "#Say \n\"abc", nullptr, "CSLS", "#Say fail/e4 - fail/e4"},
    {"skipLine", "#A x\n#B;", nullptr, "CLC", "#A - #B"},
    {"skipLine at end", "#A x", nullptr, "CLC", "#A - null/e0"},
    {"GBK passes through", "#Say \"你好，世界\";", nullptr, "CS", "#Say \"你好，世界\""},
    {"empty text ends normally", "", nullptr, "C", "null/e0"},
    // '#' as the 4096th byte examined is still found; one more byte of text is too many.
    {"scan limit reached exactly", "#A;" + rep(4095, 'x') + "#B;", nullptr, "CC", "#A #B"},
    {"scan limit exceeded keeps the error", "#A \n" + rep(4095, 'x') + "#B;", nullptr, "CSCC",
     "#A fail/e4 null/e4 #B"},
    {"a comment counts once", "#A;" + lines(5, "//" + rep(1000, 'c')) + "#B;", nullptr, "CC", "#A #B"},
    {"long name cut", "#" + rep(2000, 'N') + " 7;", nullptr, "CI", "#" + rep(1023, 'N') + " 7"},
    {"long word cut", "#W " + rep(1500, 'w') + ",5;", nullptr, "CAI", "#W [" + rep(1023, 'w') + "] 5"},
    {"long string cut", "#S \"" + rep(3000, 's') + "\" 5;", nullptr, "CSI", "#S \"" + rep(1023, 's') + "\" 5"},
    {"long label skipped", "&" + rep(1500, 'L') + " #A;&Main #B;", "Main", "C", "#B"},
};

// GoogleTest finds this overload by argument type and prints the case name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FblCases : public testing::TestWithParam<Case> {};

TEST_P(FblCases, Trace) {
    const Case& c = GetParam();
    FblReader r;
    ASSERT_TRUE(r.openText(c.text.c_str()));
    EXPECT_EQ(run(r, c.label, c.ops), c.expected);
}

// Test names may hold only letters, digits and underscores, so "skipLine at end" becomes
// "skipLine_at_end". Two rows whose names differ only in punctuation would collide, and GoogleTest
// requires unique names. The cast is needed because isalnum is undefined for negative char values.
INSTANTIATE_TEST_SUITE_P(Reader, FblCases, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n += std::isalnum((unsigned char)*p) ? *p : '_';
    return n;
});

TEST(FblReader, NothingLoaded) {
    FblReader r;
    EXPECT_EQ(run(r, nullptr, "C"), "null/e1");
    EXPECT_EQ(run(r, "Main", "C"), "null/e1");
}

TEST(FblReader, EndStopsTheSection) {
    FblReader r;
    const char* text = "#A;\n#End;\n#B;";
    r.openText(text);
    EXPECT_EQ(run(r, nullptr, "CC"), "#A null/e0");
    // Reading stops just behind the semicolon of #End, at offset 9, with no error set. A further
    // call would therefore carry on into the next section, as the label rows of the table show.
    EXPECT_EQ(r.pos, std::strlen("#A;\n#End;"));
}

TEST(FblReader, SeekLabelReportsDataEndingInLabel) {
    FblReader r;
    r.openText("#A; &Lab");
    EXPECT_FALSE(r.seekLabel("Lab"));
    EXPECT_EQ(r.error, FBL_EOF_IN_LABEL);

    r.openText("&Lab;#A;");
    ASSERT_TRUE(r.seekLabel("Lab"));
    // The position is just past the terminator: '&', three letters and ';' make 5, so the next
    // read begins at "#A;".
    EXPECT_EQ(r.pos, 5u);
}

// Conversion takes an optional sign and the leading digits, and clamps to the int32_t range. A
// word without a number gives 0 and still counts as success, so callers cannot tell "abc" from "0"
// by the return value. In the "\t\r\n9" row the control characters belong to the word and are
// skipped by the conversion.
TEST(FblReader, ReadIntConversion) {
    struct {
        const char* word;
        int32_t value;
    } cases[] = {
        {"42", 42},          {"-12", -12},         {"+7", 7},
        {"12abc", 12},       {"abc", 0},           {"\t\r\n9", 9},
        {"2147483647", INT32_MAX}, {"99999999999", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN}, {"--3", 0},   {"1-2", 1},
    };
    for (const auto& c : cases) {
        FblReader r;
        // The string passed here is a temporary that dies at the end of this statement, so the
        // reader has to hold its own copy for the calls that follow.
        r.openText((std::string("#N ") + c.word + ";").c_str());
        ASSERT_NE(r.nextCommand(nullptr), nullptr);
        int32_t v = -777;
        EXPECT_TRUE(r.readInt(&v)) << c.word;
        EXPECT_EQ(v, c.value) << c.word;
    }
}

TEST(FblReader, ReadIntLeavesValueOnFailure) {
    FblReader r;
    // No separator or semicolon follows the 5, so the word counts as incomplete. The digit already
    // seen must not reach v, which lets a caller preset a default.
    r.openText("#N 5");
    r.nextCommand(nullptr);
    int32_t v = 4;
    EXPECT_FALSE(r.readInt(&v));
    EXPECT_EQ(v, 4);
    EXPECT_EQ(r.error, FBL_EOF_IN_ARG);
}

TEST(FblReader, ReadStringFieldUsesOwnBuffer) {
    FblReader r;
    r.openText("#T \"first\" \"second\"");
    r.nextCommand(nullptr);
    const char* s = r.readStringField();
    // The result points into the reader itself, so the first text is compared before the next call
    // reads another string. The third call finds no quote and returns null.
    ASSERT_EQ(s, r.stringBuffer);
    EXPECT_STREQ(s, "first");
    EXPECT_STREQ(r.readStringField(), "second");
    EXPECT_EQ(r.readStringField(), nullptr);
}

TEST(FblReader, LoadingAgainStartsOver) {
    FblReader r;
    r.openText("#A;#B;");
    r.nextCommand(nullptr);
    r.openText("#C;");
    EXPECT_EQ(r.pos, 0u);
    // The length excludes any terminator: '#', 'C' and ';' make 3.
    EXPECT_EQ(r.length, 3u);
    EXPECT_EQ(run(r, nullptr, "CC"), "#C null/e0");
}

TEST(FblReader, CopiesAreIndependent) {
    FblReader a;
    a.openText("#A;#B;");
    a.nextCommand(nullptr);
    // The copy takes over the position behind "#A;". Both readers then find #B; if they shared one
    // position, the second read would reach the end instead.
    FblReader b = a;
    EXPECT_EQ(run(b, nullptr, "C"), "#B");
    EXPECT_EQ(run(a, nullptr, "C"), "#B");
}

class FblFile : public testing::Test {
protected:
    void SetUp() override {
        // The test name is part of the path, so tests of this fixture do not see each other's
        // files.
        dir_ = std::filesystem::temp_directory_path() /
               ("fbl_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) {
        std::filesystem::path p = dir_ / name;
        // The stream is a temporary, so the file is flushed and closed before the path is
        // returned. Binary mode keeps "\r\n" and lone line feeds as given on Windows.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    std::filesystem::path dir_;
};

TEST_F(FblFile, ReadsBytesUntranslated) {
    static const char raw[] = "&Main;\r\n#Say \"a\r\nb\0c\";\r\n";
    // The explicit size keeps the NUL inside the array, where building from a plain pointer would
    // stop; the -1 drops the literal's own terminator.
    std::string bytes(raw, sizeof raw - 1);
    std::string path = write("bytes.fbl", bytes);
    FblReader r;
    ASSERT_TRUE(r.openFile(path.c_str()));
    ASSERT_EQ(r.length, bytes.size());
    EXPECT_EQ(std::memcmp(r.data.get(), bytes.data(), bytes.size()), 0);
    ASSERT_STREQ(r.nextCommand("Main"), "Say");
    char buffer[FBL_BUFFER_SIZE];
    ASSERT_TRUE(r.readString(buffer));
    // Seven bytes are the six of the string plus the terminator that readString adds, so both the
    // inner NUL and the final one are checked.
    EXPECT_EQ(std::memcmp(buffer, "a\r\nb\0c", 7), 0);  // a NUL inside is copied, not a terminator
}

TEST_F(FblFile, FailuresSetNoData) {
    FblReader r;
    r.openText("#A;");
    EXPECT_FALSE(r.openFile((dir_ / "missing.fbl").string().c_str()));
    EXPECT_EQ(r.error, FBL_NO_DATA);
    EXPECT_EQ(run(r, nullptr, "C"), "null/e1");  // the old text is gone too

    FblReader n;
    EXPECT_FALSE(n.openFile(nullptr));
    EXPECT_EQ(n.error, FBL_NO_DATA);
}

// The error field is meaningful only after a call has failed; whether a load worked has to be
// taken from the return value.
TEST_F(FblFile, SuccessDoesNotClearError) {
    FblReader r;
    r.openFile(nullptr);
    ASSERT_TRUE(r.openFile(write("ok.fbl", "#A;").c_str()));
    EXPECT_EQ(r.error, FBL_NO_DATA);
    EXPECT_EQ(run(r, nullptr, "C"), "#A");
}

}  // namespace
