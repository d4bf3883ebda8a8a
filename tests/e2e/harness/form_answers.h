// The twelve answers of an ApplicationAnswersRecord typed on the form, each
// ended with Enter, as an applicant types them: UTF-8 from the CP437 text.
#pragma once

#include <string>
#include <string_view>

#include "application/answers.h"
#include "console/cp437.h"
#include "harness/pty_terminal.h"

namespace korvane::e2e {

inline std::string Utf8(std::string_view cp437) {
  std::string text;
  for (char c : cp437) text += Cp437ToUtf8(static_cast<std::uint8_t>(c));
  return text;
}

inline void TypeAnswers(PtyTerminal& term, const ApplicationAnswersRecord& a) {
  for (std::string_view answer :
       {a.Alias.View(), a.RealName.View(), a.ProgrammeUsed.View(), a.PreviousGroups.View(),
        a.Experience.View(), a.Initials.View(), a.EMailAddress.View(), a.Reason[0].View(),
        a.Reason[1].View(), a.Reason[2].View(), a.Reason[3].View(), a.Reason[4].View()}) {
    term.TypeText(Utf8(answer));
    term.PressKey(VTERM_KEY_ENTER);
  }
}

}  // namespace korvane::e2e
