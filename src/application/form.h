// The application form of each position: its form screen, the twelve
// answers, the drop-off screen and the application file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace korvane {

// One answer of the form: where its field starts on the form screen, how many
// characters it takes, and where the answer is kept.
struct FormField {
  std::string_view name;
  int column = 1;
  int row = 1;
  std::uint8_t max_length = 0;
  void (*store)(std::string_view text) = nullptr;
};

// The twelve fields in the order they are asked, the same on all four forms.
extern const std::array<FormField, 12> kFormFields;

void FillApplicationAnsi();
void FillApplicationAscii();
void FillApplicationVga();
void FillApplicationMusician();

}  // namespace korvane
