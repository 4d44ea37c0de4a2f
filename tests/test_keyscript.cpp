// The key-script parser: what each item becomes (bytes at ticks, waits,
// shots, holds), and the errors with the item and its position.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/keyboard.h"
#include "runtime/keyscript.h"
#include "tests/temp_folder.h"

namespace {

// An event as text: "tick:byte" in hex, or "tick:shot FILE".
std::vector<std::string> events(const key_script& s) {
    std::vector<std::string> out;
    for (const key_script_event& e : s.events) {
        char text[64];
        if (e.shot.empty())
            snprintf(text, sizeof text, "%ld:%02X", e.tick, e.byte);
        else
            snprintf(text, sizeof text, "%ld:shot %s", e.tick, e.shot.c_str());
        out.push_back(text);
    }
    return out;
}

struct ScriptCase {
    const char* script;
    std::vector<std::string> events;
    long length;
};

TEST(KeyScript, ItemsBecomeKeyBytesAtTicks) {
    const ScriptCase cases[] = {
        {"", {}, 0},
        {"1", {"0:02", "3:82"}, 6},
        // plain characters, blanks between them ignored
        {"+ -\n*/^(),.0", {"0:0D", "3:8D", "6:0C", "9:8C", "12:37", "15:B7", "18:35", "21:B5",
                           "24:29", "27:A9", "30:1A", "33:9A", "36:1B", "39:9B", "42:33",
                           "45:B3", "48:34", "51:B4", "54:0B", "57:8B"}, 60},
        // legends in any case; the cursor block and DEL as extended keys
        {"{ENTER}{enter}", {"0:1C", "3:9C", "6:1C", "9:9C"}, 12},
        {"{UP}{Del}", {"0:E0", "0:48", "3:E0", "3:C8", "6:E0", "6:53", "9:E0", "9:D3"}, 12},
        {"{2nd}{ALPHA}{ON}{(-)}", {"0:36", "3:B6", "6:3A", "9:BA", "12:2B", "15:AB", "18:31", "21:B1"}, 24},
        {"{x\xC2\xB2}{x^2}{STO>}{STO}{x-VAR}", {"0:28", "3:A8", "6:28", "9:A8", "12:27", "15:A7",
                                               "18:27", "21:A7", "24:2D", "27:AD"}, 30},
        {"{x}{*}{\xC3\xB7}{/}", {"0:37", "3:B7", "6:37", "9:B7", "12:35", "15:B5", "18:35", "21:B5"}, 24},
        {"{F1}{F5}{EXIT}{MORE}{CLEAR}{EE}{SIN}", {"0:3B", "3:BB", "6:3F", "9:BF", "12:01", "15:81",
                                                 "18:0F", "21:8F", "24:45", "27:C5", "30:12",
                                                 "33:92", "36:1F", "39:9F"}, 42},
        // waits, shots and holds
        {"{wait 10}5", {"10:06", "13:86"}, 16},
        {"{ wait  0 }", {}, 0},
        {"1{shot a b.png}{wait 4}{shot  c.png }", {"0:02", "3:82", "6:shot a b.png", "10:shot c.png"}, 10},
        {"{hold 7 200}+", {"0:08", "200:88", "203:0D", "206:8D"}, 209},
        {"{HOLD enter 1}", {"0:1C", "1:9C"}, 4},
        {"{hold up 5}", {"0:E0", "0:48", "5:E0", "5:C8"}, 8},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.script);
        key_script s;
        ASSERT_EQ(TI86_parse_key_script(c.script, s), "");
        EXPECT_EQ(events(s), c.events);
        EXPECT_EQ(s.length, c.length);
    }
}

TEST(KeyScript, ErrorsNameTheItemAndItsPosition) {
    const std::pair<const char*, const char*> cases[] = {
        {"12{FOO}", "unknown key \"{FOO}\" at 3"},
        {"a", "unknown key \"a\" at 1"},
        {"1 2 =", "unknown key \"=\" at 5"},
        {"1\xC3\xA9", "unknown key \"\xC3\xA9\" at 2"},
        {"{}", "unknown key \"{}\" at 1"},
        {"{ENTER 2}", "unknown key \"{ENTER 2}\" at 1"},
        {"9{ENTER", "unclosed \"{ENTER\" at 2"},
        {"{wait}", "bad tick count \"{wait}\" at 1"},
        {"{wait -1}", "bad tick count \"{wait -1}\" at 1"},
        {"{wait 1x}", "bad tick count \"{wait 1x}\" at 1"},
        {"{wait 1 2}", "bad tick count \"{wait 1 2}\" at 1"},
        {"{hold 7 5 6}", "bad tick count \"{hold 7 5 6}\" at 1"},
        {"{wait 1000000000}", "bad tick count \"{wait 1000000000}\" at 1"},
        {"{hold 7}", "bad tick count \"{hold 7}\" at 1"},
        {"{hold 7 0}", "bad tick count \"{hold 7 0}\" at 1"},
        {"{hold Q 5}", "unknown key \"{hold Q 5}\" at 1"},
        {"1{shot }", "no file name \"{shot }\" at 2"},
        {"{shot}", "no file name \"{shot}\" at 1"},
        {"12}", "unknown key \"}\" at 3"},
        {"{wait {5}}", "bad tick count \"{wait {5}\" at 1"},  // no braces inside braces
        {"{F12}", "unknown key \"{F12}\" at 1"},  // the emulator's key, not the calculator's
    };
    for (const auto& [script, message] : cases) {
        key_script s;
        EXPECT_EQ(TI86_parse_key_script(script, s), message) << script;
    }
}

TEST(KeyScript, TheOptionReadsAFileAfterAnAt) {
    testfs::TempFolder folder("keyscript");
    folder.enter();
    FILE* f = fopen("sum.keys", "w");
    ASSERT_NE(f, nullptr);
    fputs("1+1\n{ENTER}\n", f);
    fclose(f);
    key_script s;
    EXPECT_EQ(TI86_load_key_script("@sum.keys", s), "");
    EXPECT_EQ(s.length, 24);
    EXPECT_EQ(TI86_load_key_script("1+1{ENTER}", s), "");
    EXPECT_EQ(s.length, 24);
    EXPECT_EQ(TI86_load_key_script("@none.keys", s), "*** Error Reading Key Script (none.keys)");
    EXPECT_EQ(TI86_load_key_script("{BAD}", s), "*** Key Script Error: unknown key \"{BAD}\" at 1");
}

// Any byte a file holds is read: line ends and tabs pass, everything else
// that is no key is named, bytes that print nothing as \xNN.
TEST(KeyScript, AFileOfAnyBytesIsReadOrRefusedByName) {
    testfs::TempFolder folder("keyscript");
    folder.enter();
    const std::pair<std::string, std::string> cases[] = {
        {std::string("1\0"
                     "2",
                     3),
         "*** Key Script Error: unknown key \"\\x00\" at 2"},
        {"\r\n\t1+1\r\n", ""},
        {"7\xFF", "*** Key Script Error: unknown key \"\\xFF\" at 2"},
        {"\x80", "*** Key Script Error: unknown key \"\\x80\" at 1"},
        {"\xC3", "*** Key Script Error: unknown key \"\\xC3\" at 1"},  // cut short
        {"\x1B[A", "*** Key Script Error: unknown key \"\\x1B\" at 1"},
        {"\"", "*** Key Script Error: unknown key \"\\x22\" at 1"},
        {std::string("{\0}", 3), "*** Key Script Error: unknown key \"{\\x00}\" at 1"},
    };
    for (const auto& [bytes, message] : cases) {
        FILE* f = fopen("any.keys", "wb");
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        key_script s;
        EXPECT_EQ(TI86_load_key_script("@any.keys", s), message) << bytes;
    }
}

// A paste types keys alone: nothing that waits, holds or writes a file.
TEST(KeyScript, APasteTakesKeysAndTheirNamesAlone) {
    const std::pair<const char*, const char*> cases[] = {
        {"12+3{ENTER}", ""},
        {"1\r\n2 {sin}", ""},
        {"{wait 5}", "not a key \"{wait 5}\" at 1"},
        {"7{shot x.png}", "not a key \"{shot x.png}\" at 2"},
        {"{hold 7 5}", "not a key \"{hold 7 5}\" at 1"},
        {"abc", "unknown key \"a\" at 1"},
        {"", ""},
    };
    for (const auto& [text, message] : cases) {
        key_script s;
        EXPECT_EQ(TI86_parse_typed_keys(text, s), message) << text;
    }
    key_script s;
    ASSERT_EQ(TI86_parse_typed_keys("12{ENTER}", s), "");
    key_script same;
    ASSERT_EQ(TI86_parse_key_script("12{ENTER}", same), "");
    EXPECT_EQ(s.length, same.length);
    EXPECT_EQ(s.events.size(), same.events.size());
}

}  // namespace
