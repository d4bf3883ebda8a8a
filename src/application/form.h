// The application form of each position: its form screen, the twelve
// answers, the drop-off screen and the application file.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screens/form.h"

namespace korvane {

// One answer of the form: how many characters it takes (the capacity of the
// answer it is kept in) and where it is kept. It is typed where the form
// screen drew the first dot of its bracket.
struct FormField {
  std::string_view name;
  std::uint8_t max_length = 0;
  void (*store)(std::string_view text) = nullptr;
};

// The twelve fields in the order they are asked, the same on all four forms:
// field i is typed into kFormScreenFields[i], top to bottom.
extern const std::array<FormField, kFormScreenFieldCount> kFormFields;

void FillApplicationAnsi();
void FillApplicationAscii();
void FillApplicationVga();
void FillApplicationMusician();

}  // namespace korvane
