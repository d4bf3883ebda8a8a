// The renderer's output fed to a real terminal emulator (libvterm) in
// process: glyphs and colours of every CP437 code, the three colour depths,
// the diff against the last frame, cursor state, and the byte economy.
#include "terminal/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/vga.h"
#include "picture_support.h"
#include "terminal/escapes.h"

namespace korvane {
namespace {

class Emulator {
 public:
  Emulator() : vt_(vterm_new(kScreenRows, kScreenColumns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    static const VTermScreenCallbacks callbacks = {
        .damage = nullptr,
        .moverect = nullptr,
        .movecursor = nullptr,
        .settermprop =
            [](VTermProp prop, VTermValue* value, void* user) {
              auto* self = static_cast<Emulator*>(user);
              if (prop == VTERM_PROP_CURSORVISIBLE) self->cursor_visible = value->boolean != 0;
              if (prop == VTERM_PROP_CURSORSHAPE) self->cursor_shape = value->number;
              return 1;
            },
        .bell = nullptr,
        .resize = nullptr,
        .sb_pushline =
            [](int, const VTermScreenCell*, void* user) {
              ++static_cast<Emulator*>(user)->scrolled;
              return 1;
            },
        .sb_popline = nullptr,
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void Feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
  }
  VTermScreenCell At(int column, int row) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
    return cell;
  }
  Rgb8 Rgb(VTermColor color) const {
    vterm_screen_convert_color_to_rgb(screen_, &color);
    return Rgb8{color.rgb.red, color.rgb.green, color.rgb.blue};
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }

  bool cursor_visible = true;
  int cursor_shape = 0;
  int scrolled = 0;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
};

std::string Render(Renderer& renderer, const Picture& picture) {
  std::string out;
  renderer.Render(picture.AsFrame(), out);
  return out;
}

bool IsBlank(std::uint8_t glyph) {
  return glyph == 0 || glyph == 0x20 || glyph == 0xFF;
}

// Spaces in grey on black everywhere.
Picture Blank() {
  Picture picture;
  for (Cell& cell : picture.cells) cell = Cell{' ', 0x07};
  return picture;
}

// Two stems of a letter (lines) in columns 10 and 20, rows 5-8, in `attr`.
Picture Stems(std::uint8_t attr) {
  Picture picture = Blank();
  for (int row = 5; row <= 8; ++row) {
    picture.At(10, row) = Cell{0xB3, attr};
    picture.At(20, row) = Cell{0xB3, attr};
  }
  return picture;
}
// A stem drawn downwards: a line feed and a backspace a cell.
const std::string kDownAStem = "\u2502\n\b\u2502\n\b\u2502\n\b\u2502";

// Every CP437 code in four attributes: rows 1-4 in 0x07, 5-8 in 0x1E, 9-12
// in 0x4F, 13-16 in 0x70.
Picture AllGlyphs() {
  Picture picture;
  const std::uint8_t attributes[] = {0x07, 0x1E, 0x4F, 0x70};
  for (int a = 0; a < 4; ++a) {
    for (int code = 0; code < 256; ++code) {
      const int row = 1 + a * 4 + code / 64, column = 1 + code % 64;
      picture.At(column, row) = Cell{static_cast<std::uint8_t>(code), attributes[a]};
    }
  }
  return picture;
}

// What the emulator shows must be the picture, cell for cell.
void ExpectShows(const Emulator& emulator, const Picture& picture, ColourMode mode,
                 const std::string& context) {
  int mismatches = 0;
  for (int row = 1; row <= kScreenRows && mismatches < 5; ++row) {
    for (int column = 1; column <= kScreenColumns && mismatches < 5; ++column) {
      const Cell cell =
          picture.cells[static_cast<std::size_t>((row - 1) * kScreenColumns + column - 1)];
      const VTermScreenCell shown = emulator.At(column, row);
      const char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
      // A full block looks the same as a blank on its colour, and a half
      // block of one colour too.
      std::uint8_t code = cell.ch;
      int background = (cell.attr >> 4) & 7;
      const bool one_colour =
          code == 0xDB || ((code == 0xDC || code == 0xDF) && (cell.attr & 15) == background);
      if (one_colour && glyph == U' ') {
        code = ' ';
        background = cell.attr & 15;
      }
      const char32_t expected_glyph = Cp437ToUnicode(code);
      const Rgb8 want_fg = ToRgb8(picture.dac[picture.palette[cell.attr & 15]]);
      const Rgb8 want_bg =
          ToRgb8(picture.dac[picture.palette[static_cast<std::size_t>(background)]]);
      bool ok = glyph == expected_glyph;
      if (mode == ColourMode::kTrueColour) {
        ok = ok && emulator.Rgb(shown.bg) == want_bg &&
             (IsBlank(code) || emulator.Rgb(shown.fg) == want_fg);
      } else if (mode == ColourMode::kIndexed256) {
        ok = ok && VTERM_COLOR_IS_INDEXED(&shown.bg) &&
             shown.bg.indexed.idx == Nearest256(want_bg) &&
             (IsBlank(code) ||
              (VTERM_COLOR_IS_INDEXED(&shown.fg) && shown.fg.indexed.idx == Nearest256(want_fg)));
      } else if (mode == ColourMode::kIndexed16) {
        ok = ok && VTERM_COLOR_IS_INDEXED(&shown.bg) &&
             shown.bg.indexed.idx == Nearest16(want_bg) &&
             (IsBlank(code) ||
              (VTERM_COLOR_IS_INDEXED(&shown.fg) && shown.fg.indexed.idx == Nearest16(want_fg)));
      }
      if (!ok) {
        ++mismatches;
        ADD_FAILURE() << context << ": cell " << column << "," << row << " code " << int{cell.ch}
                      << " attr " << int{cell.attr} << " shows U+" << std::hex
                      << static_cast<std::uint32_t>(glyph) << " fg "
                      << int{emulator.Rgb(shown.fg).r} << "," << int{emulator.Rgb(shown.fg).g}
                      << "," << int{emulator.Rgb(shown.fg).b};
      }
    }
  }
}

void ExpectNoRawControlBytesFromContent(const std::string& out) {
  // Every control byte is the start of a sequence (ESC) or a cursor move
  // (carriage return, line feed, backspace).
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto c = static_cast<unsigned char>(out[i]);
    if (c == 0x1B || c == '\r' || c == '\n' || c == '\b') continue;
    ASSERT_FALSE(c < 0x20 || c == 0x7F) << "raw control byte " << int{c} << " at " << i;
  }
}

TEST(Renderer, EveryCp437CodeShowsItsGlyphInItsColours) {
  for (ColourMode mode :
       {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kIndexed16}) {
    Renderer renderer(TerminalAbilitiesOf(mode));
    Emulator emulator;
    const Picture picture = AllGlyphs();
    const std::string out = Render(renderer, picture);
    ExpectNoRawControlBytesFromContent(out);
    emulator.Feed(out);
    ExpectShows(emulator, picture, mode, "mode " + std::to_string(static_cast<int>(mode)));
    EXPECT_EQ(emulator.scrolled, 0);
  }
}

TEST(Renderer, StandardColoursMapToTheirOwnIndexedColours) {
  for (int pc = 0; pc < 16; ++pc) {
    const Rgb8 rgb =
        ToRgb8(StandardDac()[StandardAttributePalette()[static_cast<std::size_t>(pc)]]);
    EXPECT_EQ(Nearest16(rgb), PcToAnsiColour(pc)) << "text colour " << pc;
  }
  struct Case {
    Rgb8 rgb;
    int index;
  };
  const Case cases[] = {{{0, 0, 0}, 16},        {{255, 255, 255}, 231}, {{128, 128, 128}, 244},
                        {{95, 135, 175}, 67},   {{255, 0, 0}, 196},     {{8, 8, 8}, 232},
                        {{238, 238, 238}, 255}, {{170, 85, 0}, 130}};
  for (const Case& c : cases) {
    EXPECT_EQ(Nearest256(c.rgb), c.index)
        << int{c.rgb.r} << "," << int{c.rgb.g} << "," << int{c.rgb.b};
  }
  EXPECT_EQ(DacTo8Bit(0), 0);
  EXPECT_EQ(DacTo8Bit(63), 255);
  EXPECT_EQ(DacTo8Bit(42), 170);
  EXPECT_EQ(DacTo8Bit(21), 85);
}

TEST(Renderer, AFrameLikeTheLastWritesNothing) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kTrueColour));
  Picture picture = AllGlyphs();
  picture.cursor_visible = true;
  EXPECT_FALSE(Render(renderer, picture).empty());
  EXPECT_EQ(Render(renderer, picture), "");
  // A DAC entry no attribute uses changes nothing on screen.
  picture.dac[100] = DacColor{1, 2, 3};
  EXPECT_EQ(Render(renderer, picture), "");
}

TEST(Renderer, OneChangedCellCostsAMoveAndItsGlyph) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kTrueColour));
  Picture picture = Blank();
  Render(renderer, picture);
  picture.At(40, 12) = Cell{'A', 0x07};
  // One run shows at once: it needs no synchronized output around it.
  EXPECT_EQ(Render(renderer, picture), "\x1b[12;40H\x1b[38;2;170;170;170mA");
  // Two runs are held together.
  picture.At(40, 12) = Cell{'B', 0x07};
  picture.At(1, 20) = Cell{'C', 0x07};
  EXPECT_EQ(Render(renderer, picture), "\x1b[?2026h\bB\x1b[20HC\x1b[?2026l");
}

TEST(Renderer, ARunBridgedFromTheLastFrameIsHeldTogetherWithTheOthers) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kTrueColour));
  Picture picture = Blank();
  Render(renderer, picture);
  picture.At(10, 5) = Cell{'A', 0x07};
  Render(renderer, picture);
  // The cursor stands after the A: rewriting the blank beyond it reaches
  // the B, which is a run all the same, and the C is another.
  picture.At(12, 5) = Cell{'B', 0x07};
  picture.At(40, 20) = Cell{'C', 0x07};
  EXPECT_EQ(Render(renderer, picture), "\x1b[?2026h B\x1b[20;40HC\x1b[?2026l");
}

TEST(Renderer, MovesFromColumn80AndUpwardsAreRelative) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kTrueColour));
  Emulator emulator;
  Picture picture = Blank();
  emulator.Feed(Render(renderer, picture));
  // After column 80 a carriage return finds the cursor again, whatever the
  // terminal did at the row's end.
  picture.At(80, 10) = Cell{'A', 0x07};
  picture.At(3, 11) = Cell{'B', 0x07};
  std::string out = Render(renderer, picture);
  EXPECT_NE(out.find("A\r\n\x1b[2CB"), std::string::npos) << out;
  emulator.Feed(out);
  // One row up is a reverse index.
  picture.At(4, 10) = Cell{'C', 0x07};
  out = Render(renderer, picture);
  EXPECT_EQ(out, "\x1bMC");
  emulator.Feed(out);
  ExpectShows(emulator, picture, ColourMode::kTrueColour, "relative moves");
  EXPECT_EQ(emulator.scrolled, 0);
}

TEST(Renderer, EachFadeStepRedrawsExactlyTheDac) {
  for (const bool repeat : {false, true})
    for (ColourMode mode :
         {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kIndexed16}) {
      SCOPED_TRACE(repeat ? "with REP" : "without REP");
      Renderer renderer(TerminalAbilitiesOf(mode, {.repeats = repeat}));
      Emulator emulator;
      Picture picture = AllGlyphs();
      const DacTable saved = picture.dac;
      emulator.Feed(Render(renderer, picture));
      for (int step = 1; step <= 64; ++step) {
        for (std::size_t i = 0; i < picture.dac.size(); ++i) {
          const auto down = [&](std::uint8_t full) {
            return static_cast<std::uint8_t>(std::max(0, full - step));
          };
          picture.dac[i] = DacColor{down(saved[i].r), down(saved[i].g), down(saved[i].b)};
        }
        emulator.Feed(Render(renderer, picture));
      }
      ExpectShows(emulator, picture, mode,
                  "after the fade, mode " + std::to_string(static_cast<int>(mode)));
    }
}

TEST(Renderer, RandomChangesAlwaysLeaveTheTerminalShowingTheFrame) {
  std::mt19937 random(1234);
  for (const bool repeat : {false, true})
    for (ColourMode mode :
         {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kIndexed16}) {
      SCOPED_TRACE(repeat ? "with REP" : "without REP");
      Renderer renderer(TerminalAbilitiesOf(mode, {.repeats = repeat}));
      Emulator emulator;
      Picture picture = AllGlyphs();
      for (int frame = 0; frame < 200; ++frame) {
        const int changes = static_cast<int>(random() % 40);
        for (int i = 0; i < changes; ++i) {
          Cell& cell = picture.cells[random() % picture.cells.size()];
          cell = Cell{static_cast<std::uint8_t>(random() % 256),
                      static_cast<std::uint8_t>(random() % 128)};
        }
        if (random() % 4 == 0) {
          picture.dac[random() % 64] = DacColor{static_cast<std::uint8_t>(random() % 64),
                                                static_cast<std::uint8_t>(random() % 64),
                                                static_cast<std::uint8_t>(random() % 64)};
        }
        picture.cursor_visible = random() % 2 == 0;
        picture.cursor_column = 1 + static_cast<int>(random() % 80);
        picture.cursor_row = 1 + static_cast<int>(random() % 25);
        emulator.Feed(Render(renderer, picture));
        if (picture.cursor_visible) {
          ASSERT_EQ(emulator.Cursor().col + 1, picture.cursor_column) << "frame " << frame;
          ASSERT_EQ(emulator.Cursor().row + 1, picture.cursor_row) << "frame " << frame;
        }
        ASSERT_EQ(emulator.cursor_visible, picture.cursor_visible) << "frame " << frame;
      }
      ExpectShows(emulator, picture, mode,
                  "random frames, mode " + std::to_string(static_cast<int>(mode)));
      EXPECT_EQ(emulator.scrolled, 0);
    }
}

TEST(Renderer, VisibleCursorIsAnUnderlineAtItsCell) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kTrueColour));
  Emulator emulator;
  Picture picture;
  emulator.Feed(Render(renderer, picture));
  EXPECT_FALSE(emulator.cursor_visible);
  picture.cursor_visible = true;
  picture.cursor_column = 20;
  picture.cursor_row = 10;
  emulator.Feed(Render(renderer, picture));
  EXPECT_TRUE(emulator.cursor_visible);
  EXPECT_EQ(emulator.cursor_shape, VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(emulator.Cursor().col, 19);
  EXPECT_EQ(emulator.Cursor().row, 9);
}

TEST(Renderer, LinuxConsoleCarriesTheDacInItsPalette) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kLinuxConsole));
  Picture picture = AllGlyphs();
  const std::string first = Render(renderer, picture);
  // All 16 slots set once; blue (text colour 1) is slot 4.
  EXPECT_NE(first.find("\x1b]P40000aa"), std::string::npos);
  EXPECT_NE(first.find("\x1b]Pfffffff"), std::string::npos);
  // Changing the colour of text colour 1 rewrites that slot only, no cells.
  picture.dac[1] = DacColor{0, 0, 21};
  EXPECT_EQ(Render(renderer, picture), "\x1b]P4000055");
  // Two slots change apart: the console has no synchronized output to hold
  // them together, so none is sent.
  picture.dac[1] = DacColor{0, 0, 42};
  picture.dac[4] = DacColor{21, 0, 0};
  EXPECT_EQ(Render(renderer, picture), "\x1b]P40000aa\x1b]P1550000");
}

TEST(Renderer, LinuxConsoleGetsNoRepeatCursorStyleOrHoldWhateverItAnswered) {
  // A row of one glyph, two runs apart and a shown cursor: elsewhere REP, a
  // cursor style and a hold; the console takes none of them, even where its
  // answers would say otherwise.
  Picture picture = Blank();
  for (int column = 1; column <= 40; ++column) picture.At(column, 1) = Cell{'x', 0x07};
  picture.At(1, 5) = Cell{'y', 0x07};
  picture.cursor_visible = true;
  const TerminalAnswers answered{.repeats = true, .cursor_style_restorable = true};
  Renderer elsewhere(TerminalAbilitiesOf(ColourMode::kIndexed16, answered));
  Renderer console(TerminalAbilitiesOf(ColourMode::kLinuxConsole, answered));
  const std::string other = Render(elsewhere, picture);
  const std::string out = Render(console, picture);
  for (const std::string_view sequence :
       {std::string_view("x\x1b[39b"), escape::kUnderlineCursor, escape::kSyncBegin}) {
    EXPECT_NE(other.find(sequence), std::string::npos) << testing::PrintToString(sequence);
    EXPECT_EQ(out.find(sequence), std::string::npos) << testing::PrintToString(sequence);
  }
  EXPECT_NE(out.find(std::string(40, 'x')), std::string::npos);
}

TEST(Renderer, FullBlocksGoOutAsBlanksOnTheirColourWhereABackgroundServes) {
  // Full blocks in every text colour over a blue background, and half
  // blocks of one colour and of two.
  Picture picture = Blank();
  for (int colour = 0; colour < 16; ++colour) {
    picture.At(1 + colour, 1) = Cell{0xDB, static_cast<std::uint8_t>(0x10 | colour)};
    picture.At(1 + colour, 2) = Cell{0xDB, static_cast<std::uint8_t>(0x10 | colour)};
  }
  picture.At(1, 3) = Cell{0xDF, 0x44};
  picture.At(2, 3) = Cell{0xDC, 0x22};
  picture.At(3, 3) = Cell{0xDF, 0x4E};
  const std::string kFullBlock = "\u2588", kUpperHalf = "\u2580", kLowerHalf = "\u2584";
  for (ColourMode mode :
       {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kIndexed16}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Renderer renderer(TerminalAbilitiesOf(mode));
    const std::string out = Render(renderer, picture);
    EXPECT_EQ(out.find(kFullBlock), std::string::npos);
    EXPECT_EQ(out.find(kLowerHalf), std::string::npos);
    // The half block of two colours has no form without a glyph.
    EXPECT_NE(out.find(kUpperHalf), std::string::npos);
    Emulator emulator;
    emulator.Feed(out);
    ExpectShows(emulator, picture, mode, "seamless blocks");
  }
  // The Linux console shows only its dim colours as backgrounds: bright
  // full blocks stay glyphs.
  Renderer console(TerminalAbilitiesOf(ColourMode::kLinuxConsole));
  const std::string out = Render(console, picture);
  std::size_t blocks = 0;
  for (std::size_t at = out.find(kFullBlock); at != std::string::npos;
       at = out.find(kFullBlock, at + 1))
    ++blocks;
  EXPECT_EQ(blocks, 16u) << "the 8 bright colours, in two rows";
}

TEST(Renderer, ChangedCellsAreDrawnInTheOrderThatCostsLeast) {
  // Two stems of a letter (lines, three bytes each) change colour: down each stem is a line feed
  // and a backspace a cell, where along the rows every cell costs a move.
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kIndexed16));
  Emulator emulator;
  Picture picture = Stems(0x07);
  emulator.Feed(Render(renderer, picture));
  for (int row = 5; row <= 8; ++row) {
    picture.At(10, row).attr = 0x0D;
    picture.At(20, row).attr = 0x0D;
  }
  const std::string out = Render(renderer, picture);
  EXPECT_NE(out.find(kDownAStem), std::string::npos) << out;
  // In reading order it would be 86 bytes: a move along and one back per row.
  EXPECT_LE(out.size(), 71u) << out;
  emulator.Feed(out);
  ExpectShows(emulator, picture, ColourMode::kIndexed16, "two stems");
}

// A frame's order is remembered for its shape (which cells change, which
// colours share a value) on its picture and drawn alone when the shape comes
// again; the emulator must show every frame exactly, whichever order drew
// it, as the shapes come and go.
TEST(Renderer, EveryStepOfAFadeOutAndBackShowsExactly) {
  // Two letter stems among every glyph: runs few and many.
  Picture stems = Stems(0x0D);
  stems.At(30, 12) = Cell{'K', 0x1E};
  const struct {
    const char* name;
    Picture picture;
  } kPictures[] = {{"every glyph", AllGlyphs()}, {"stems", stems}};
  for (const auto& [name, start] : kPictures)
    for (const bool repeat : {false, true})
      for (ColourMode mode :
           {ColourMode::kTrueColour, ColourMode::kIndexed256, ColourMode::kIndexed16}) {
        SCOPED_TRACE(std::string(name) + (repeat ? ", with REP" : ", without REP") + ", mode " +
                     std::to_string(static_cast<int>(mode)));
        Renderer renderer(TerminalAbilitiesOf(mode, {.repeats = repeat}));
        Emulator emulator;
        Picture picture = start;
        const DacTable saved = picture.dac;
        emulator.Feed(Render(renderer, picture));
        // Out to black and back; halfway out a few cells change (a new
        // picture), and back at the old ones further on.
        std::vector<int> steps;
        for (int step = 1; step <= 64; ++step) steps.push_back(step);
        for (int step = 63; step >= 0; --step) steps.push_back(step);
        for (std::size_t i = 0; i < steps.size() && !testing::Test::HasFailure(); ++i) {
          for (std::size_t e = 0; e < picture.dac.size(); ++e) {
            const auto down = [&](std::uint8_t full) {
              return static_cast<std::uint8_t>(std::max(0, full - steps[i]));
            };
            picture.dac[e] = DacColor{down(saved[e].r), down(saved[e].g), down(saved[e].b)};
          }
          if (i == 30) picture.At(10, 6) = Cell{'x', 0x4F};
          if (i == 40) picture.At(10, 6) = start.cells[CellIndex(10, 6)];
          emulator.Feed(Render(renderer, picture));
          ExpectShows(emulator, picture, mode, "step " + std::to_string(i));
        }
      }
}

TEST(Renderer, AShapeMetAgainIsDrawnInTheOrderFoundForIt) {
  // The stems' colour flips between two values: every flip changes the same
  // cells, and each is drawn down the stems as the first was.
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kTrueColour));
  Emulator emulator;
  Picture picture = Stems(0x0D);
  emulator.Feed(Render(renderer, picture));
  const DacColor kFlips[] = {{63, 0, 0}, {0, 0, 63}, {63, 0, 0}, {0, 0, 63}};
  for (const DacColor& colour : kFlips) {
    picture.dac[picture.palette[13]] = colour;
    const std::string out = Render(renderer, picture);
    EXPECT_NE(out.find(kDownAStem), std::string::npos) << out;
    emulator.Feed(out);
    ExpectShows(emulator, picture, ColourMode::kTrueColour, "a flip of the stems' colour");
  }
}

TEST(Renderer, RunsOfOneCharacterAreRepeatedWhereTheTerminalRepeats) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kIndexed16, {.repeats = true}));
  Emulator emulator;
  Picture picture = Blank();
  emulator.Feed(Render(renderer, picture));
  for (int column = 11; column <= 30; ++column) picture.At(column, 3) = Cell{0xB1, 0x07};
  const std::string out = Render(renderer, picture);
  EXPECT_EQ(out, "\x1b[3;11H\x1b[37m\u2592\x1b[19b");
  emulator.Feed(out);
  ExpectShows(emulator, picture, ColourMode::kIndexed16, "a run of twenty");
}

TEST(Renderer, NewAbilitiesRedrawTheBlocksTheyShowOtherwise) {
  // Bright full blocks are blanks on their colour where bright backgrounds
  // show, and glyphs where they do not: told so after a frame, the renderer
  // draws the same cells anew for the terminal it has.
  Picture picture = Blank();
  for (int column = 1; column <= 8; ++column)
    picture.At(column, 1) = Cell{0xDB, static_cast<std::uint8_t>(8 + column - 1)};
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kIndexed16));
  EXPECT_EQ(Render(renderer, picture).find("\u2588"), std::string::npos);
  renderer.SetAbilities(TerminalAbilitiesOf(ColourMode::kLinuxConsole));
  renderer.Invalidate();
  EXPECT_NE(Render(renderer, picture).find("\u2588"), std::string::npos);
}

TEST(Renderer, InvalidateRepaintsEverything) {
  Renderer renderer(TerminalAbilitiesOf(ColourMode::kIndexed256));
  Picture picture = AllGlyphs();
  const std::string first = Render(renderer, picture);
  renderer.Invalidate();
  EXPECT_EQ(Render(renderer, picture), first);
}

}  // namespace
}  // namespace korvane
