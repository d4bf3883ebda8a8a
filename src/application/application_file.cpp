#include "application/application_file.h"

#include "application/answers.h"
#include "console/console.h"
#include "music/music.h"

namespace korvane {

namespace {

// STAND-IN: the progress message and the music; no file yet.
void WriteStandIn() {
  GotoXY(1, 23);
  TextAttr = 7;
  WriteLine();
  WriteText("Generating ");
  TextAttr = 15;
  WriteText(ApplicationAnswers.Initials.View());
  WriteText("-kvapp.APP");
  TextAttr = 7;
  WriteText("...");
  FadeMusic();
  Delay(5000);
  StopMusic();
}

}  // namespace

void WriteApplicationAnsi() { WriteStandIn(); }
void WriteApplicationAscii() { WriteStandIn(); }
void WriteApplicationVga() { WriteStandIn(); }
void WriteApplicationMusician() { WriteStandIn(); }

}  // namespace korvane
