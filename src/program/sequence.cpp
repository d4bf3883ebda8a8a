#include "program/sequence.h"

#include "application/form.h"
#include "console/console.h"
#include "menu/position_menu.h"
#include "music/music.h"
#include "palette/fader.h"
#include "screens/intro.h"
#include "screens/title.h"

namespace korvane {

std::uint16_t Position = 0;

void RunProgramSequence() {
  // The intro's screen change, with the cursor hidden and the music started
  // between the drawing and the fade-in.
  SavePalette();
  FadeOut();
  ClearScreen();
  DrawIntroScreen();
  SetCursorShape(kCursorHidden);
  StartMusic(BuiltInModule());
  FadeIn();
  RestorePalette();

  ReadKey();  // any key continues

  ScreenChange(DrawTitleScreen);
  ChoosePosition();

  if (Position == 1) FillApplicationAnsi();
  if (Position == 2) FillApplicationAscii();
  if (Position == 3) FillApplicationVga();
  if (Position == 4) FillApplicationMusician();
}

}  // namespace korvane
