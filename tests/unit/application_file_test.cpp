// The application file byte for byte in all four variants, its size, its
// name on disk and in the progress message, and when it is written.
#include <gtest/gtest.h>
#include <iconv.h>

#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "application/answers.h"
#include "application/application_file.h"
#include "application_test_support.h"
#include "console/console.h"
#include "console/cp437.h"
#include "headless/headless_device.h"
#include "palette/fader.h"
#include "screens/boards.h"

namespace korvane {
namespace {

using namespace testing_support;

// Runs the four application writers in a scratch directory and compares the files they leave with
// golden files whose marked places are filled from the same answers. A test typically sets the
// global ApplicationAnswers, calls a writer and reads the file back under the name its initials
// give, often removing it so that the next round starts without one. Output to the console goes to
// a headless device, where the progress message is read back from row 24. The tests outside the
// fixture follow one whole form run through a watching device and hold the CP437 conversion
// against iconv.
class ApplicationFileTest : public ::testing::Test {
 protected:
  // ApplicationAnswers is global and outlives a test, so it is emptied on both sides and the order
  // of the tests does not matter.
  void SetUp() override { ApplicationAnswers = {}; }
  void TearDown() override { ApplicationAnswers = {}; }

  // The order of these members counts: the session is built on the device, so it comes after it
  // and goes before it. The scratch directory, declared first, is left and removed last.
  ScratchDirectory scratch;
  HeadlessDevice device;
  ConsoleSession session{device};
};

// Answers with bytes from all over CP437, blanks at both ends of one line
// and an empty reason line.
ApplicationAnswersRecord SampleAnswers() {
  ApplicationAnswersRecord a;
  a.Alias = "D\x82j\xE0 Vu";
  a.RealName = "Jo Smith\x01";
  // The blank after \xFA also ends the escape: a hex escape takes every hex digit that follows,
  // and the A of ACiDDraw is one.
  a.ProgrammeUsed = "TheDraw \xFA ACiDDraw";
  // The golden file has no place for this answer, so a writer that let it through would fail the
  // comparison.
  a.PreviousGroups = "NEVER-IN-THE-FILE";
  a.Experience = "3 yrs/2 months";
  a.Initials = "jS";
  a.EMailAddress = "js@example.org";
  a.Reason[0] = "I draw every day.";
  a.Reason[1] = "";
  a.Reason[2] = "  blanks at both ends  ";
  a.Reason[3] = "\xDB\xDB\xB0\xB1\xB2";
  a.Reason[4] = "last";
  return a;
}

// Every answer the file carries, by length.
std::size_t AnswerLengths(const ApplicationAnswersRecord& a) {
  // PreviousGroups is left out because the file does not carry it; adding it here would break the
  // size test.
  std::size_t sum = a.Alias.Length() + a.RealName.Length() + a.ProgrammeUsed.Length() +
                    a.Experience.Length() + a.Initials.Length() + a.EMailAddress.Length();
  for (const auto& line : a.Reason) sum += line.Length();
  return sum;
}

// The initials are joined as raw bytes, which matches the name on disk only for plain ASCII.
// Initials such as \x82 are stored under a UTF-8 name and need the expected name spelled out.
std::string FileName(const ApplicationAnswersRecord& a) {
  return std::string(a.Initials.View()) + "-kvapp.app";
}

void ExpectFileIsGolden(const std::string& bytes, const Variant& v,
                        const ApplicationAnswersRecord& a) {
  // The lines are compared first so that a failure names the line. SplitLines drops the line ends,
  // which is why the whole text is compared again afterwards. A failed ASSERT here leaves only
  // this helper, and the calling test goes on.
  const std::vector<std::string> expected = GoldenFileLines(v.position, a);
  const std::vector<std::string> actual = SplitLines(bytes);
  ASSERT_EQ(actual.size(), expected.size()) << v.name;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(actual[i], expected[i]) << v.name << " line " << i + 1;
  }
  // Every line ends with CR LF, the last one included, and nothing follows.
  EXPECT_EQ(bytes, GoldenFile(v.position, a)) << v.name;
}

// With no answers a line is as long as its text and blanks make it: 51
// characters from line 2 to line 24 but for the answer lines (57 up to line
// 20 in the MUSICIAN file), the first line and the five reason lines empty.
TEST_F(ApplicationFileTest, GoldenFilesCountTheirBlanks) {
  // clang-format off
  const std::size_t kLength[29] = {0, 51, 51, 51, 51, 51, 51, 43, 39, 34, 32, 39, 34, 51, 51,
                                   51, 51, 51, 51, 51, 51, 51, 51, 51, 0, 0, 0, 0, 0};
  // clang-format on
  for (const Variant& v : kVariants) {
    // The version text is filled in even when the answers are empty, so its length is part of
    // these figures.
    const std::vector<std::string> lines = GoldenFileLines(v.position, {});
    ASSERT_EQ(lines.size(), 29u) << v.name;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::size_t wider = v.position == 4 && i >= 1 && i < 20 ? 6 : 0;
      EXPECT_EQ(lines[i].size(), kLength[i] + wider) << v.name << " line " << i + 1;
    }
  }
}

TEST_F(ApplicationFileTest, EachPositionWritesItsVariantByteForByte) {
  for (const Variant& v : kVariants) {
    ApplicationAnswers = SampleAnswers();
    v.write();
    const std::optional<std::string> bytes = FileBytes("jS-kvapp.app");
    ASSERT_TRUE(bytes) << v.name;
    ExpectFileIsGolden(*bytes, v, SampleAnswers());
    // Without this the next variant could be judged by the file of the one before it.
    std::filesystem::remove("jS-kvapp.app");
  }
}

TEST_F(ApplicationFileTest, AllAnswersEmptyGiveTheSmallestFile) {
  // The line lengths of the test above add up to 1088; 29 line ends of two bytes make 1146. The
  // 114 extra bytes of the MUSICIAN file make 1260.
  const std::size_t kEmptySize[] = {1146, 1146, 1146, 1260};
  for (const Variant& v : kVariants) {
    ApplicationAnswers = {};
    v.write();
    // The whole listing is compared, so a leftover temporary file would fail as well as a wrong
    // name.
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"-kvapp.app"}) << v.name;
    const std::optional<std::string> bytes = FileBytes("-kvapp.app");
    ASSERT_TRUE(bytes) << v.name;
    EXPECT_EQ(bytes->size(), kEmptySize[v.position - 1]) << v.name;
    EXPECT_TRUE(bytes->ends_with(Hyphens(44) + Blanks(7) + "\r\n\r\n\r\n\r\n\r\n\r\n")) << v.name;
    ExpectFileIsGolden(*bytes, v, {});
    EXPECT_EQ(device.RowText(24, 1, 24), "Generating -kvapp.APP...") << v.name;
    std::filesystem::remove("-kvapp.app");
  }
}

TEST_F(ApplicationFileTest, FullLengthAnswersAreWrittenWhole) {
  ApplicationAnswersRecord full;
  // Fills a field to its capacity with consecutive codes, so a byte lost, doubled or moved shows
  // up. Initials hold two characters: starting at Q they become QR, the start of the file name
  // expected below.
  auto fill = [](auto& field, char first) {
    std::string text;
    for (std::size_t i = 0; i < field.kCapacity; ++i) text.push_back(static_cast<char>(first + i));
    field = text;
  };
  fill(full.Alias, 'A');
  fill(full.RealName, '\x80');
  fill(full.ProgrammeUsed, 'a');
  fill(full.PreviousGroups, '0');
  fill(full.Experience, '\xC0');
  fill(full.Initials, 'Q');
  fill(full.EMailAddress, '\xA0');
  for (auto& line : full.Reason) fill(line, '!');
  const std::size_t kLine8Length[] = {75, 75, 75, 81};
  for (const Variant& v : kVariants) {
    ApplicationAnswers = full;
    v.write();
    const std::optional<std::string> bytes = FileBytes("QR-kvapp.app");
    ASSERT_TRUE(bytes) << v.name;
    EXPECT_EQ(SplitLines(*bytes).at(7).size(), kLine8Length[v.position - 1]) << v.name;
    ExpectFileIsGolden(*bytes, v, full);
    std::filesystem::remove("QR-kvapp.app");
  }
}

TEST_F(ApplicationFileTest, SizeIsTheEmptySizePlusTheAnswersItCarries) {
  // Each case fills different fields. The last one carries 1 + 2 + 3 + 4 = 10 bytes, giving 1156,
  // or 1270 for MUSICIAN; its PreviousGroups adds nothing.
  std::vector<ApplicationAnswersRecord> cases(4);
  cases[0].Alias = "x";
  cases[1].Initials = "ab";
  cases[1].Reason[4] = "only the last reason line";
  cases[2] = SampleAnswers();
  cases[3].RealName = "r";
  cases[3].ProgrammeUsed = "pp";
  cases[3].Experience = "eee";
  cases[3].EMailAddress = "mmmm";
  cases[3].PreviousGroups = "not counted";
  for (const Variant& v : kVariants) {
    for (std::size_t i = 0; i < cases.size(); ++i) {
      ApplicationAnswers = cases[i];
      v.write();
      const std::optional<std::string> bytes = FileBytes(FileName(cases[i]));
      ASSERT_TRUE(bytes) << v.name << " case " << i;
      const std::size_t empty_size = v.position == 4 ? 1260 : 1146;
      EXPECT_EQ(bytes->size(), empty_size + AnswerLengths(cases[i])) << v.name << " case " << i;
      std::filesystem::remove(FileName(cases[i]));
    }
  }
}

TEST_F(ApplicationFileTest, PreviousGroupsNeverReachesTheFile) {
  for (const Variant& v : kVariants) {
    ApplicationAnswers = {};
    ApplicationAnswers.PreviousGroups = "GROUPS-TYPED-ON-FORM";
    v.write();
    const std::optional<std::string> bytes = FileBytes("-kvapp.app");
    ASSERT_TRUE(bytes) << v.name;
    // The file must equal the one for no answers at all. The search after it names the culprit
    // directly if the text does slip in.
    EXPECT_EQ(*bytes, GoldenFile(v.position, {})) << v.name;
    EXPECT_EQ(bytes->find("GROUPS-TYPED-ON-FORM"), std::string::npos) << v.name;
  }
}

// One row of the naming test. The two encodings differ in length: the initials \x82\xE1 are two
// bytes in the answers and four in the name on disk.
struct NameCase {
  const char* what;
  std::string initials;  // CP437
  std::string on_disk;   // UTF-8
};

TEST_F(ApplicationFileTest, InitialsNameTheFileAndTheMessageAsTyped) {
  const NameCase cases[] = {
      {"lower case", "kv", "kv-kvapp.app"},
      {"upper case", "KV", "KV-kvapp.app"},
      {"empty", "", "-kvapp.app"},
      {"one initial", "k", "k-kvapp.app"},
      {"CP437 letters", "\x82\xE1", "\xC3\xA9\xC3\x9F-kvapp.app"},                // é ß
      {"a control code shows as its glyph", "\x01x", "\xE2\x98\xBAx-kvapp.app"},  // ☺
      {"dots", "..", "..-kvapp.app"},
  };
  for (const NameCase& c : cases) {
    ApplicationAnswers = {};
    ApplicationAnswers.Initials = c.initials;
    WriteApplicationVga();
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{c.on_disk}) << c.what;
    const std::optional<std::string> bytes = FileBytes(c.on_disk);
    ASSERT_TRUE(bytes) << c.what;
    EXPECT_EQ(SplitLines(*bytes).at(11), GoldenFileLines(3, ApplicationAnswers).at(11))
        << c.what << ": the file keeps the CP437 bytes";

    // The message has .APP in capitals while the file ends in .app. The screen holds CP437 codes,
    // so the initials are compared here without conversion.
    const std::string message = "Generating " + c.initials + "-kvapp.APP...";
    EXPECT_EQ(device.RowText(24, 1, static_cast<int>(message.size())), message) << c.what;
    EXPECT_EQ(device.RowText(23), Blanks(80)) << c.what;
    for (int column = 1; column <= static_cast<int>(message.size()); ++column) {
      // The name is white and the words around it are grey. For "kv" the message has 26
      // characters: columns 12 to 23 have attribute 15, columns 1 to 11 and the three dots have 7.
      const bool white = column > 11 && column <= static_cast<int>(message.size()) - 3;
      EXPECT_EQ(device.CellAt(column, 24).attr, white ? 15 : 7) << c.what << " column " << column;
    }
    EXPECT_EQ(device.CursorColumn(), static_cast<int>(message.size()) + 1) << c.what;
    EXPECT_EQ(device.CursorRow(), 24) << c.what;
    EXPECT_EQ(TextAttr, 7) << c.what;
    std::filesystem::remove(c.on_disk);
    // Wipes the message so that the next case cannot pass on old text. It stops at 79 blanks
    // because a character in column 80 would wrap the cursor to the next row.
    GotoXY(1, 24);
    WriteText(Blanks(79));
  }
}

TEST_F(ApplicationFileTest, AnExistingFileIsReplaced) {
  // The old file is far longer than an application, so a writer that did not cut it off would
  // leave a tail of o's.
  WriteBytes("jS-kvapp.app", std::string(5000, 'o'));
  ApplicationAnswers = SampleAnswers();
  WriteApplicationAnsi();
  // A missing file gives an empty optional, which equals no string, so that fails here too.
  EXPECT_EQ(FileBytes("jS-kvapp.app"), GoldenFile(1, SampleAnswers()));
}

TEST_F(ApplicationFileTest, ANewFileIsReadableAndWritableAsTheUmaskAllows) {
  for (const mode_t mask : {022, 077, 0, 002}) {
    // The umask belongs to the whole process. It is put back right after the write, before an
    // assertion can leave the test.
    const mode_t previous = ::umask(mask);
    WriteApplicationAscii();
    ::umask(previous);
    struct stat info {};
    ASSERT_EQ(::stat("-kvapp.app", &info), 0);
    // A umask of 022 gives 0644, 077 gives 0600, 0 gives 0666 and 002 gives 0664.
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << std::oct << mask;
    // The umask applies only when a file is created, so each round has to start without one.
    std::filesystem::remove("-kvapp.app");
  }
}

// Watches the file while the program shows frames and waits.
class WatchingDevice : public HeadlessDevice {
 public:
  explicit WatchingDevice(std::string file) : file_(std::move(file)) {}

  void Present(const Frame& frame) override {
    // The base class takes the frame first, because RowText below has to read the new screen.
    HeadlessDevice::Present(frame);
    // Only the first frame with the message is kept; later ones would give a later time and spoil
    // the five-second sum.
    if (message_frame_ || RowText(24, 1, 10) != "Generating") return;
    message_frame_.emplace(frame, Now());
    file_at_message_ = std::filesystem::exists(file_);
  }
  std::optional<KeyEvent> WaitForKey(std::optional<TimeMs> deadline) override {
    // Looks for the file on both sides of the wait, so the test can tell a file written before the
    // wait from one that appears during it.
    const bool before = std::filesystem::exists(file_);
    auto key = HeadlessDevice::WaitForKey(deadline);
    waits_.push_back({deadline, before, std::filesystem::exists(file_)});
    return key;
  }

  struct Wait {
    std::optional<TimeMs> deadline;
    bool file_before = false;
    bool file_after = false;
  };
  std::optional<PresentedFrame> message_frame_;
  // Starts as true so that the test's check for false passes only if a frame with the message
  // really was seen.
  bool file_at_message_ = true;
  std::vector<Wait> waits_;

 private:
  std::string file_;
};

TEST(ApplicationFileTiming, DropOffScreenAndMessageShowFiveSecondsBeforeTheFile) {
  ScratchDirectory scratch;
  // The drop-off screen as its drawing procedure leaves it.
  CellGrid drop_off{};
  {
    // The reference session ends with this block, before the watched one begins; only the copied
    // cells outlive it.
    HeadlessDevice reference;
    ConsoleSession reference_session{reference};
    TextAttr = 7;
    ClearScreen();
    DrawBoardsScreen();
    drop_off = TheConsole().Screen().Cells();
  }
  WatchingDevice device("ab-kvapp.app");
  ConsoleSession session{device};
  // Taken before the form runs, as the colours that a finished fade-in has to bring back.
  const DacTable start_dac = device.Dac();
  ApplicationAnswersRecord answers;
  answers.Initials = "ab";
  // All the keys are queued in advance, since the fill call runs the whole form without returning
  // in between.
  TypeAnswers(device, answers);
  TextAttr = 7;
  FillApplicationAnsi();

  ASSERT_TRUE(device.message_frame_);
  const PresentedFrame& shown = *device.message_frame_;
  EXPECT_FALSE(device.file_at_message_) << "the message shows before the file exists";
  EXPECT_EQ(shown.dac, start_dac) << "the drop-off screen has faded in";
  EXPECT_FALSE(shown.cursor_visible);
  // The comparison stops at row 22, short of row 24, where the message has been written over the
  // screen.
  for (int row = 1; row <= 22; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const std::size_t i = static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1);
      ASSERT_EQ(shown.cells[i], drop_off[i])
          << "drop-off screen, column " << column << " row " << row;
    }
  }
  // Waits are given an absolute deadline, so the right one is recognised by its exact time. Other
  // waits of the form are skipped, and the flag makes sure that at least one matched.
  const TimeMs five_seconds_later = shown.at_ms + 5000;
  bool waited = false;
  for (const auto& wait : device.waits_) {
    if (wait.deadline != five_seconds_later) continue;
    waited = true;
    EXPECT_FALSE(wait.file_before);
    EXPECT_FALSE(wait.file_after) << "no file until the wait is over";
  }
  EXPECT_TRUE(waited) << "a 5000 ms wait follows the message";
  EXPECT_GE(device.Now(), five_seconds_later);
  EXPECT_TRUE(FileBytes("ab-kvapp.app"));
  EXPECT_TRUE(device.CursorVisible()) << "the cursor is shown again at the end";
  // This test has no fixture to empty the global answers for it.
  ApplicationAnswers = {};
}

// Every code 0x20..0xFF but 0x7F converts as the host's own CP437 converter
// has it; below 0x20 and at 0x7F the glyphs take the place of control codes.
TEST(Cp437, AgreesWithTheHostsConverterAndShowsGlyphsForControlCodes) {
  iconv_t converter = iconv_open("UTF-8", "CP437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no CP437 here";
  for (int code = 0x20; code <= 0xFF; ++code) {
    if (code == 0x7F) continue;
    // iconv moves the pointers and counts it is given, so it gets separate variables. The bytes
    // produced are 8 less what is left: code 0x82 becomes two bytes and leaves 6.
    char in[1] = {static_cast<char>(code)};
    char out[8] = {};
    char* in_ptr = in;
    char* out_ptr = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_ptr, &in_left, &out_ptr, &out_left), static_cast<size_t>(-1));
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(code)),
              std::string_view(out, sizeof out - out_left))
        << "code " << code;
  }
  iconv_close(converter);
  // The loop leaves out the control codes, so a few of their glyphs are checked by value.
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');
  EXPECT_EQ(Cp437ToUnicode(0x0D), U'\u266A');
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'\u25BC');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xFA), U'\u00B7');
}

}  // namespace
}  // namespace korvane
