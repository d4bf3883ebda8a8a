// The twelve answers typed on the application form: written only by the
// form, read only by the application file writer.
#pragma once

#include <array>

#include "console/short_string.h"

namespace korvane {

struct ApplicationAnswersRecord {
  ShortString<32> Alias;
  ShortString<28> RealName;
  ShortString<23> ProgrammeUsed;
  ShortString<22> PreviousGroups;
  ShortString<14> Experience;
  ShortString<2> Initials;
  ShortString<24> EMailAddress;
  std::array<ShortString<38>, 5> Reason;
};

extern ApplicationAnswersRecord ApplicationAnswers;

}  // namespace korvane
