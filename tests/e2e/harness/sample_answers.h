// The twelve answers the end-to-end runs and benchmarks type on the form,
// in the form's order (UTF-8; "é" is CP437's 0x82 on screen and in the
// file). Each fits its field; "ZA" are the initials.
#pragma once

#include <array>
#include <string_view>

namespace korvane::e2e {

inline constexpr std::array<std::string_view, 12> kSampleAnswers = {"zyrax",
                                                                    "Ada Example",
                                                                    "PabloDraw",
                                                                    "none",
                                                                    "4 ann\xc3\xa9"
                                                                    "es",
                                                                    "ZA",
                                                                    "zyrax@example.org",
                                                                    "I draw every night.",
                                                                    "Blocks and shades,",
                                                                    "fonts too.",
                                                                    "Ask anyone.",
                                                                    "Thanks!"};

}  // namespace korvane::e2e
