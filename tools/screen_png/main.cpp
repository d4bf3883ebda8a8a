// Pictures of the finished screens as a PC shows them: the drawing procedure
// runs on the headless console, and its cells are painted the way the VGA
// paints its text mode (the 8 x 16 font, 9-pixel cells, the DAC's colours),
// then written as a PNG of 720 x 400 pixels, or an integer multiple of it.
//
//   korvane_screen_png <screen> <file.png> [scale]
//
// The screens: intro, title, form-ansi, form-ascii, form-vga, form-musician,
// boards, and title-fading-in (the title screen halfway through its fade-in,
// as the screen change after the intro shows it).
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/vga.h"
#include "headless/headless_device.h"
#include "palette/fader.h"
#include "screens_by_name.h"
#include "text_mode/text_mode_raster.h"

namespace {

using Screen = korvane::NamedScreen;
constexpr const auto& kScreens = korvane::kNamedScreens;
constexpr std::string_view kFadingTitle = "title-fading-in";

using Picture = korvane::StoredFrame;

// The screen as its drawing procedure leaves it, after the screen change's
// clear, in the standard palette.
Picture Finished(const Screen& screen) {
  korvane::HeadlessDevice device;
  korvane::ConsoleSession session(device);
  korvane::TextAttr = 0x07;
  korvane::ClearScreen();
  screen.draw();
  Picture picture;
  picture.palette = korvane::StandardAttributePalette();
  for (int row = 1; row <= korvane::kScreenRows; ++row)
    for (int column = 1; column <= korvane::kScreenColumns; ++column)
      picture.cells[korvane::CellIndex(column, row)] = device.CellAt(column, row);
  picture.dac = device.Dac();
  return picture;
}

int Brightness(const korvane::DacTable& dac) {
  int sum = 0;
  for (const korvane::DacColor& color : dac) sum += color.r + color.g + color.b;
  return sum;
}

// The frame of the fade-in from the intro to the title screen at which the
// palette stands halfway between black and its full brightness.
std::optional<Picture> FadingIn() {
  korvane::HeadlessDevice device;
  korvane::ConsoleSession session(device);
  korvane::TextAttr = 0x07;
  korvane::DrawIntroScreen();
  device.KeepFrames(true);
  korvane::ScreenChange(korvane::DrawTitleScreen);
  const Picture finished = Finished(kScreens[1]);
  const int full = Brightness(finished.dac);
  std::optional<Picture> best;
  int best_distance = full;
  for (const korvane::PresentedFrame& frame : device.Frames()) {
    if (frame.cells != finished.cells) continue;
    const int distance = std::abs(2 * Brightness(frame.dac) - full);
    if (distance < best_distance) {
      best_distance = distance;
      best = frame;
    }
  }
  return best;
}

bool WritePng(const std::string& path, const korvane::TextModePixels& pixels, int scale) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  const int width = korvane::kTextModeWidthPx * scale;
  const int height = korvane::kTextModeHeightPx * scale;
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> line(static_cast<std::size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* source =
        &pixels[static_cast<std::size_t>(y / scale) * korvane::kTextModeWidthPx];
    for (int x = 0; x < width; ++x) {
      const std::uint32_t rgb = source[x / scale];
      line[x * 3] = static_cast<png_byte>(rgb >> 16);
      line[x * 3 + 1] = static_cast<png_byte>(rgb >> 8);
      line[x * 3 + 2] = static_cast<png_byte>(rgb);
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string usage =
      "usage: korvane_screen_png intro|title|form-ansi|form-ascii|form-vga|form-musician|boards|"
      "title-fading-in <file.png> [scale]\n";
  if (argc < 3 || argc > 4) {
    std::cerr << usage;
    return 2;
  }
  const std::string_view name = argv[1];
  const int scale = argc == 4 ? std::atoi(argv[3]) : 1;
  if (scale < 1 || scale > 8) {
    std::cerr << "korvane_screen_png: the scale must be 1 to 8\n";
    return 2;
  }
  std::optional<Picture> picture;
  for (const Screen& screen : kScreens)
    if (screen.name == name) picture = Finished(screen);
  if (name == kFadingTitle) {
    picture = FadingIn();
    if (!picture) {
      std::cerr << "korvane_screen_png: the fade-in showed no frame of the title screen\n";
      return 1;
    }
  }
  if (!picture) {
    std::cerr << usage;
    return 2;
  }
  korvane::TextModePixels pixels;
  korvane::RasterizeTextMode(picture->View(), korvane::TextModePhase{}, pixels);
  if (!WritePng(argv[2], pixels, scale)) {
    std::cerr << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
