// The key decoder fed the bytes that terminals really send: keys, modified keys, the keypad,
// sequences that name no key, and bytes that are not UTF-8.
#include "platform/key_decoder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/case_names.hpp"

namespace {

using scoreloom::platform::Key;
using scoreloom::platform::KeyDecoder;
namespace scan = scoreloom::platform::scan;
using scoreloom::testing::NamedByWhat;

constexpr Key kNoUse = Key::extended(0);

Key ch(char c) {
    return Key::character(static_cast<std::uint8_t>(c));
}
Key ext(std::uint8_t s) {
    return Key::extended(s);
}
const Key kEnter = Key::character(13);

std::string show(const std::vector<Key>& keys) {
    std::string out;
    for (const Key& k : keys) {
        if (k.is_break) {
            out += "[break]";
        } else if (k.is_extended() && k.accent != 0) {
            out += "[accent " + std::to_string(k.accent) + "]";
        } else if (k.is_extended()) {
            out += "[0;" + std::to_string(k.scan) + "]";
        } else if (k.code >= 32 && k.code < 127) {
            out += static_cast<char>(k.code);
        } else {
            out += "[" + std::to_string(k.code) + "]";
        }
    }
    return out;
}

// Every key the bytes give, the input then pausing (so an unfinished unit is settled).
std::vector<Key> decode(KeyDecoder& decoder, const std::string& bytes) {
    decoder.feed(bytes);
    std::vector<Key> keys;
    while (std::optional<Key> k = decoder.next(true))
        keys.push_back(*k);
    return keys;
}

std::vector<Key> decode(const std::string& bytes) {
    KeyDecoder decoder;
    return decode(decoder, bytes);
}

struct Case {
    const char* what;
    std::string bytes;
    std::vector<Key> keys;
};

class Decoded : public ::testing::TestWithParam<Case> {};

TEST_P(Decoded, GivesTheKeys) {
    const Case& c = GetParam();
    EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.what;
}

// What each key of the keyboard gives, as xterm, tmux, VT220 and the Linux console send it.
INSTANTIATE_TEST_SUITE_P(
    PlainKeys, Decoded,
    ::testing::Values(Case{"text", "Ab 1~", {ch('A'), ch('b'), ch(' '), ch('1'), ch('~')}},
                      Case{"Enter as CR and as LF", "\r\n", {kEnter, kEnter}},
                      Case{"Backspace as DEL and as BS", "\x7f\x08", {ch(8), ch(8)}},
                      Case{"Tab and Ctrl+A", "\t\x01", {ch(9), ch(1)}},
                      Case{"Ctrl+C is the break", "\x03", {Key::brk()}},
                      Case{"Ctrl+Space is the PC's NUL key", std::string(1, '\0'), {ext(3)}},
                      Case{"a lone Esc", "\x1b", {ch(27)}},
                      Case{"Esc twice", "\x1b\x1b", {ch(27), ch(27)}},
                      Case{"é from code page 437", "\xc3\xa9", {ch(static_cast<char>(130))}},
                      Case{"arrows in both cursor modes",
                           "\x1b[A\x1b[B\x1bOC\x1bOD",
                           {ext(scan::kUp), ext(scan::kDown), ext(scan::kRight), ext(scan::kLeft)}},
                      Case{"Home and End, all their forms",
                           "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~",
                           {ext(scan::kHome), ext(scan::kHome), ext(scan::kHome), ext(scan::kHome),
                            ext(scan::kEnd), ext(scan::kEnd), ext(scan::kEnd), ext(scan::kEnd)}},
                      Case{"Ins Del PgUp PgDn",
                           "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                           {ext(scan::kIns), ext(scan::kDel), ext(scan::kPgUp), ext(scan::kPgDn)}},
                      Case{"F1-F4 as SS3 and as VT220",
                           "\x1bOP\x1bOS\x1b[11~\x1b[14~",
                           {ext(59), ext(62), ext(59), ext(62)}},
                      Case{"F5-F12",
                           "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                           {ext(63), ext(64), ext(68), ext(133), ext(134)}},
                      Case{"the Linux console's F1-F5", "\x1b[[A\x1b[[E", {ext(59), ext(63)}}),
    NamedByWhat());

// Modified keys are keys: the PC's code for the combination, or the extended key 0; never the
// key without its modifier, so Shift+Left or Ctrl+Del never deletes a character.
INSTANTIATE_TEST_SUITE_P(
    ModifiedKeys, Decoded,
    ::testing::Values(
        Case{"Shift+F1", "\x1b[1;2P", {ext(84)}},
        Case{"Shift+F1 as F13 of the console", "\x1b[25~", {ext(84)}},
        Case{"Ctrl+F10 and Alt+F12", "\x1b[21;5~\x1b[24;3~", {ext(103), ext(140)}},
        Case{"Ctrl+Up", "\x1b[1;5A", {ext(141)}}, Case{"Ctrl+Del", "\x1b[3;5~", {ext(147)}},
        Case{"Alt+Left", "\x1b[1;3D", {ext(155)}},
        Case{"Shift+Left and Shift+Del have no PC code", "\x1b[1;2D\x1b[3;2~", {kNoUse, kNoUse}},
        Case{"Ctrl+Shift+Up", "\x1b[1;6A", {ext(141)}}, Case{"Shift+Tab", "\x1b[Z", {ext(15)}},
        Case{"Alt+a and Alt+1",
             "\x1b"
             "a\x1b"
             "1",
             {ext(30), ext(120)}},
        Case{"Alt+Backspace and Alt+Enter", "\x1b\x7f\x1b\r", {ext(14), ext(28)}},
        Case{"keys by code: a, Ctrl+c, Ctrl+Enter",
             "\x1b[97u\x1b[99;5u\x1b[27;5;13~",
             {ch('a'), Key::brk(), kNoUse}}),
    NamedByWhat());

// rxvt gives its modifiers in the final byte ("$" Shift, "^" Ctrl, "@" Ctrl and Shift), in
// lower-case arrows (ESC [ a Shift, ESC O a Ctrl), and Alt as Esc before the key's sequence; each
// is the key xterm's parameter gives for the same combination.
INSTANTIATE_TEST_SUITE_P(
    RxvtModifiedKeys, Decoded,
    ::testing::Values(
        Case{"Shift+Ins and Shift+Del have no PC code", "\x1b[2$\x1b[3$", {kNoUse, kNoUse}},
        Case{"Ctrl+Home and Ctrl+End", "\x1b[7^\x1b[8^", {ext(119), ext(117)}},
        Case{"Ctrl+Ins, Ctrl+Del, Ctrl+PgUp, Ctrl+PgDn",
             "\x1b[2^\x1b[3^\x1b[5^\x1b[6^",
             {ext(146), ext(147), ext(132), ext(118)}},
        Case{"Ctrl+Shift+Del and Ctrl+Shift+Home", "\x1b[3@\x1b[7@", {ext(147), ext(119)}},
        Case{"Ctrl+F1 and Ctrl+F10", "\x1b[11^\x1b[21^", {ext(94), ext(103)}},
        Case{"Shift+F11, Shift+F12, Ctrl+F12",
             "\x1b[23$\x1b[24$\x1b[24^",
             {ext(135), ext(136), ext(138)}},
        Case{"Shift with the arrows has no PC code",
             "\x1b[a\x1b[b\x1b[c\x1b[d",
             {kNoUse, kNoUse, kNoUse, kNoUse}},
        Case{"Ctrl+Up, Ctrl+Down, Ctrl+Right, Ctrl+Left",
             "\x1bOa\x1bOb\x1bOc\x1bOd",
             {ext(141), ext(145), ext(116), ext(115)}},
        Case{"Alt+Up and Alt+Del", "\x1b\x1b[A\x1b\x1b[3~", {ext(152), ext(163)}},
        Case{"Alt+F1 in both forms", "\x1b\x1bOP\x1b\x1b[11~", {ext(104), ext(104)}},
        Case{"Alt+Ctrl+Up and Alt+Ctrl+Home", "\x1b\x1bOa\x1b\x1b[7^", {ext(152), ext(151)}},
        Case{"Shift+Ins typed before a letter keeps the letter", "\x1b[2$x", {kNoUse, ch('x')}},
        Case{"Esc twice before a letter is Esc, then Alt with it",
             "\x1b\x1b"
             "a",
             {ch(27), ext(30)}},
        Case{"Esc before a report stands alone", "\x1b\x1b[I", {ch(27)}}),
    NamedByWhat());

// The keypad in application mode gives what is printed on its keys.
INSTANTIATE_TEST_SUITE_P(Keypad, Decoded,
                         ::testing::Values(Case{"digits",
                                                "\x1bOp\x1bOq\x1bOu\x1bOy",
                                                {ch('0'), ch('1'), ch('5'), ch('9')}},
                                           Case{"Enter", "\x1bOM", {kEnter}},
                                           Case{"operators",
                                                "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX",
                                                {ch('*'), ch('+'), ch(','), ch('-'), ch('.'),
                                                 ch('/'), ch('=')}}),
                         NamedByWhat());

// Sequences that name no key are dropped whole: nothing of them reaches a field.
INSTANTIATE_TEST_SUITE_P(
    NoKey, Decoded,
    ::testing::Values(
        Case{"SGR mouse report", "a\x1b[<0;10;5Mb\x1b[<0;10;5mc", {ch('a'), ch('b'), ch('c')}},
        Case{"old mouse report", "a\x1b[M !!b", {ch('a'), ch('b')}},
        Case{"old mouse report, far out",
             "a\x1b[M\x20\xff\xfe"
             "b",
             {ch('a'), ch('b')}},
        Case{"a control sequence of 40 bytes",
             "a\x1b[" + std::string(38, '1') + "~b",
             {ch('a'), ch('b')}},
        Case{"window title ended by BEL",
             "a\x1b]0;title\x07"
             "b",
             {ch('a'), ch('b')}},
        Case{"window title ended by ST", "a\x1b]2;title\x1b\\b", {ch('a'), ch('b')}},
        Case{"device control string", "a\x1bP1$r0m\x1b\\b", {ch('a'), ch('b')}},
        Case{"APC string", "a\x1b_Gi=1;\x1b\\b", {ch('a'), ch('b')}},
        Case{"character set choice", "a\x1b(Bb", {ch('a'), ch('b')}},
        Case{"screen alignment test", "a\x1b#8b", {ch('a'), ch('b')}},
        Case{"paste markers around pasted text", "\x1b[200~hi\x1b[201~", {ch('h'), ch('i')}},
        Case{"focus reports", "a\x1b[I\x1b[Ob", {ch('a'), ch('b')}},
        Case{"cursor position report", "a\x1b[12;40Rb", {ch('a'), ch('b')}},
        Case{"an unknown sequence with intermediates", "a\x1b[2 qb", {ch('a'), ch('b')}},
        Case{"a sequence cut off by Enter keeps the Enter",
             "a\x1b[1\rb",
             {ch('a'), kEnter, ch('b')}},
        Case{"a sequence cancelled by CAN",
             "a\x1b[12\x18"
             "b",
             {ch('a'), ch('b')}},
        Case{"a sequence cut off by a new one", "\x1b[1\x1b[A", {ext(scan::kUp)}},
        Case{"a title cut off by a key sequence", "\x1b]0;ti\x1b[B", {ext(scan::kDown)}},
        Case{"Alt+Ctrl+C, Esc and Ctrl+C in one read, is the break",
             "\x1b\x03",
             {ch(27), Key::brk()}},
        Case{"Ctrl+C cuts off any sequence and is the break",
             "\x1b]0;ti\x03\x1bP1\x03\x1b[M \x03\x1b[1\x03\x1bO\x03\x1b(\x03",
             std::vector<Key>(6, Key::brk())}),
    NamedByWhat());

// Bytes that are not UTF-8, and characters code page 437 lacks, are keys of their own that no
// field admits; what follows them is read as it comes.
INSTANTIATE_TEST_SUITE_P(
    NotUtf8, Decoded,
    ::testing::Values(
        Case{"A, 0xFF, B, C",
             "A\xff"
             "BC",
             {ch('A'), kNoUse, ch('B'), ch('C')}},
        Case{"eight invalid bytes are eight keys", std::string(8, '\xff'),
             std::vector<Key>(8, kNoUse)},
        Case{"a Latin-1 byte in a paste",
             "caf\xe9 ok",
             {ch('c'), ch('a'), ch('f'), kNoUse, ch(' '), ch('o'), ch('k')}},
        Case{"a lead byte broken off by ASCII",
             "\xc3"
             "A",
             {kNoUse, ch('A')}},
        Case{"a lone continuation byte",
             "\x80"
             "A",
             {kNoUse, ch('A')}},
        Case{"an unfinished character at the end", "A\xe2\x82", {ch('A'), kNoUse}},
        Case{"an overlong form", "\xc0\xaf", {kNoUse, kNoUse}},
        Case{"an overlong A of three bytes, never A", "\xe0\x81\x81", {kNoUse, kNoUse, kNoUse}},
        Case{"an overlong A of four bytes, never A",
             "\xf0\x80\x81\x81",
             {kNoUse, kNoUse, kNoUse, kNoUse}},
        Case{"a surrogate", "\xed\xa0\x80", {kNoUse, kNoUse, kNoUse}},
        Case{"the euro sign, not in code page 437",
             "\xe2\x82\xac"
             "A",
             {kNoUse, ch('A')}},
        Case{"Alt with a non-ASCII character",
             "\x1b\xc3\xa9"
             "A",
             {kNoUse, ch('A')}}),
    NamedByWhat());

Key code(int c) {
    return Key::character(static_cast<std::uint8_t>(c));
}
Key accent(char32_t a) {
    return Key::combining(a);
}

// Characters typed in UTF-8 as terminals send them: each letter and sign of code page 437 as its
// code, a combining accent as itself (for the field to compose), anything else of no use.
INSTANTIATE_TEST_SUITE_P(
    Accents, Decoded,
    ::testing::Values(Case{"Núñez, José",
                           "N\xc3\xba\xc3\xb1"
                           "ez, Jos\xc3\xa9",
                           {ch('N'), code(163), code(164), ch('e'), ch('z'), ch(','), ch(' '),
                            ch('J'), ch('o'), ch('s'), code(130)}},
                      Case{"capitals and other letters: Ç Ñ Å É Ö Ü æ ß",
                           "\xc3\x87\xc3\x91\xc3\x85\xc3\x89\xc3\x96\xc3\x9c\xc3\xa6\xc3\x9f",
                           {code(128), code(165), code(143), code(144), code(153), code(154),
                            code(145), code(225)}},
                      Case{"signs: £ ½ ° ± « and a line of the frame",
                           "\xc2\xa3\xc2\xbd\xc2\xb0\xc2\xb1\xc2\xab\xe2\x95\x90",
                           {code(156), code(171), code(248), code(241), code(174), code(205)}},
                      Case{"the no-break space", "\xc2\xa0", {code(255)}},
                      Case{
                          "a letter and its combining accents, as decomposed text sends them",
                          "e\xcc\x81n\xcc\x83"
                          "A\xcc\x8a",
                          {ch('e'), accent(0x301), ch('n'), accent(0x303), ch('A'), accent(0x30A)}},
                      Case{"a combining accent alone, and the last of the block",
                           "\xcc\x80\xcd\xaf",
                           {accent(0x300), accent(0x36F)}},
                      Case{"combining marks outside the block are of no use",
                           "\xe2\x83\x97\xe1\xb7\x80",
                           {kNoUse, kNoUse}},
                      Case{"the glyphs of the control codes and of 127 type nothing",
                           "\xe2\x98\xba\xe2\x99\xaa\xe2\x8c\x82",
                           {kNoUse, kNoUse, kNoUse}},
                      Case{"letters the code page lacks: Š, Á, ő",
                           "\xc5\xa0\xc3\x81\xc5\x91",
                           {kNoUse, kNoUse, kNoUse}}),
    NamedByWhat());

TEST(KeyDecoder, AUnitSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b[1;");
    EXPECT_FALSE(decoder.next(false));
    EXPECT_TRUE(decoder.holds_partial());
    decoder.feed("5A\xc3");
    EXPECT_EQ(decoder.next(false), ext(141));
    EXPECT_FALSE(decoder.next(false));  // the rest of é is still to come
    decoder.feed("\xa9");
    EXPECT_EQ(decoder.next(false), ch(static_cast<char>(130)));
    EXPECT_FALSE(decoder.holds_partial());
}

TEST(KeyDecoder, EscWaitsForTheEscapeDelayThenStandsAlone) {
    KeyDecoder decoder;
    decoder.feed("\x1b");
    EXPECT_FALSE(decoder.next(false));
    EXPECT_EQ(decoder.next(true), ch(27));
}

using namespace std::chrono_literals;
using Clock = KeyDecoder::Clock;

// The keys bytes fed at given times give, each piece taken at the time it comes.
struct Arrival {
    std::chrono::milliseconds at;
    std::string bytes;
};

std::string keys_of(KeyDecoder& decoder, const std::vector<Arrival>& arrivals,
                    std::chrono::milliseconds end) {
    const Clock::time_point start{};
    std::vector<Key> keys;
    for (const Arrival& a : arrivals) {
        // Whatever is due before the piece comes is settled first.
        while (std::optional<Key> k = decoder.next_at(start + a.at))
            keys.push_back(*k);
        decoder.feed(a.bytes, start + a.at);
        while (std::optional<Key> k = decoder.next_at(start + a.at))
            keys.push_back(*k);
    }
    while (std::optional<Key> k = decoder.next_at(start + end))
        keys.push_back(*k);
    return show(keys);
}

struct Timed {
    const char* what;
    std::vector<Arrival> arrivals;
    const char* keys;
};

class TimedArrivals : public ::testing::TestWithParam<Timed> {};

// A key's sequence whose parts come apart over a slow link is one key as long as no pause
// within it reaches the escape delay (100 ms); a pause of the whole delay settles what was held.
TEST_P(TimedArrivals, GiveTheKeys) {
    const Timed& t = GetParam();
    KeyDecoder decoder;
    EXPECT_EQ(keys_of(decoder, t.arrivals, 1000ms), t.keys) << t.what;
}

INSTANTIATE_TEST_SUITE_P(
    SlowLink, TimedArrivals,
    ::testing::Values(
        Timed{
            "Ctrl+Up, its final byte 30 ms late", {{0ms, "AB\x1b[1;5"}, {30ms, "A"}}, "AB[0;141]"},
        Timed{"Up, a byte every 90 ms", {{0ms, "\x1b"}, {90ms, "["}, {180ms, "A"}}, "[0;72]"},
        Timed{"F5, its tail 99 ms late", {{0ms, "\x1b[1"}, {99ms, "5~"}}, "[0;63]"},
        Timed{"Esc, then a letter 100 ms later", {{0ms, "\x1b"}, {100ms, "p"}}, "[27]p"},
        Timed{"a sequence broken off by a pause of 100 ms", {{0ms, "\x1b[1;5"}, {100ms, "A"}}, "A"},
        Timed{"a character cut by a pause", {{0ms, "\xc3"}, {100ms, "\xa9"}}, "[0;0][0;0]"},
        Timed{"a character whose second byte is late", {{0ms, "\xc3"}, {60ms, "\xa9"}}, "[130]"}),
    NamedByWhat());

TEST(KeyDecoder, EscAloneWaitsTheWholeDelay) {
    const Clock::time_point start{};
    KeyDecoder decoder;
    decoder.feed("\x1b", start);
    EXPECT_EQ(decoder.settles_in(start), 100ms);
    EXPECT_FALSE(decoder.next_at(start + 99ms));
    EXPECT_EQ(decoder.settles_in(start + 99ms), 1ms);
    EXPECT_EQ(decoder.settles_in(start + 99ms + 500us), 1ms);  // rounded up, never early
    EXPECT_EQ(decoder.next_at(start + 100ms), ch(27));
    EXPECT_FALSE(decoder.settles_in(start + 100ms));  // nothing held
}

// ESCDELAY sets the delay in milliseconds, as for other programs of the terminal.
TEST(KeyDecoder, TheEscapeDelayIsSetByEscdelay) {
    const std::pair<const char*, std::chrono::milliseconds> cases[] = {
        {nullptr, 100ms}, {"", 100ms},   {"0", 0ms},      {"250", 250ms}, {"10000", 10000ms},
        {"10001", 100ms}, {"-5", 100ms}, {"25ms", 100ms}, {" 25", 100ms}, {"99999999999999", 100ms},
    };
    for (const auto& [setting, delay] : cases) {
        EXPECT_EQ(scoreloom::platform::escape_delay_from(setting), delay)
            << (setting ? setting : "(unset)");
    }
    KeyDecoder slow(true, {}, {}, 250ms);
    EXPECT_EQ(keys_of(slow, {{0ms, "\x1b[1;5"}, {200ms, "A"}}, 1000ms), "[0;141]");
    KeyDecoder fast(true, {}, {}, 0ms);
    EXPECT_EQ(keys_of(fast, {{0ms, "\x1b"}, {1ms, "\x1b[A"}}, 1000ms), "[27][0;72]");
}

TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedWhenTheInputPauses) {
    KeyDecoder decoder;
    EXPECT_EQ(show(decode(decoder, "\x1b[1;5")), "");
    EXPECT_EQ(show(decode(decoder, "x")), "x");
    EXPECT_EQ(show(decode(decoder, "\x1b]0;unfinished title")), "");
    EXPECT_EQ(show(decode(decoder, "y")), "y");
}

TEST(KeyDecoder, ClearForgetsTheKeysBehindTheBreak) {
    KeyDecoder decoder;
    decoder.feed(
        "\x03"
        "abc\x1b[");
    EXPECT_EQ(decoder.next(false), Key::brk());
    decoder.clear();
    EXPECT_FALSE(decoder.next(true));
    EXPECT_EQ(show(decode(decoder, "z")), "z");
}

TEST(KeyDecoder, TheTerminalsOwnSequencesComeFirst) {
    // rxvt's Ctrl+Del ends in "^", which the grammar would not take as one key.
    KeyDecoder decoder(true, {}, {{"\x1b[3^", ext(147)}, {"\x1b[3$", kNoUse}});
    EXPECT_EQ(show(decode(decoder, "\x1b[3^x\x1b[3$y\x1b[3~")), "[0;147]x[0;0]y[0;83]");
}

TEST(KeyDecoder, AnEightBitLocaleReadsOneByteACharacter) {
    std::array<char32_t, 128> latin1{};
    for (int i = 0; i < 128; ++i)
        latin1[static_cast<std::size_t>(i)] = static_cast<char32_t>(0x80 + i);
    KeyDecoder decoder(false, latin1);
    // é is 130 in code page 437; the C1 control 0x85 is no character it holds.
    EXPECT_EQ(show(decode(decoder,
                          "\xe9\x85"
                          "A")),
              "[130][0;0]A");
}

// However the terminal's bytes are cut into reads, they give the same keys: nothing is taken for
// a key, or dropped, before the unit it belongs to is complete.
TEST(KeyDecoder, KeysDoNotDependOnWhereTheReadsEnd) {
    const std::vector<std::string> pieces = {
        "a",
        "Z",
        " ",
        "\r",
        "\x7f",
        "\x01",
        "\xc3\xa9",
        "e\xcc\x81",
        "\xe2\x82\xac",
        "\xf0\x9f\x98\x80",
        "\xff",
        "\xc3",
        "\x80",
        "\x1b[A",
        "\x1b[1;5A",
        "\x1b[3;5~",
        "\x1b[24~",
        "\x1bOP",
        "\x1bOq",
        "\x1b[<0;10;5M",
        "\x1b[M !!",
        "\x1b]0;title\x07",
        "\x1bP1$r\x1b\\",
        "\x1b(B",
        "\x1b#8",
        "\x1b[200~",
        "\x1b[[A",
        "\x1b"
        "a",
        "\x1b[" + std::string(40, '9') + "~",
        "\x1b[12\x18",
    };
    std::mt19937 random(8);
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i)
            bytes += pieces[random() % pieces.size()];
        // A unit completes only with a byte that belongs to it, so a lone Esc at the end is the
        // one unit that waits for the pause; end with a plain key to settle nothing.
        bytes += "z";

        KeyDecoder whole;
        whole.feed(bytes);
        std::vector<Key> at_once;
        while (std::optional<Key> k = whole.next(false))
            at_once.push_back(*k);

        KeyDecoder cut;
        std::vector<Key> in_pieces;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t n = std::min(bytes.size() - at, 1 + random() % 5);
            cut.feed(std::string_view(bytes).substr(at, n));
            at += n;
            while (std::optional<Key> k = cut.next(false))
                in_pieces.push_back(*k);
        }
        ASSERT_EQ(show(in_pieces), show(at_once)) << "round " << round;
        EXPECT_EQ(at_once.back(), ch('z')) << "round " << round;
    }
}

}  // namespace
