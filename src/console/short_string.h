// A CP437 string with a fixed capacity and its own length, like the strings
// the program keeps its answers in: storing a longer text keeps only its first
// characters up to the capacity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvane {

template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity <= 255, "a string holds at most 255 characters");

 public:
  static constexpr std::size_t kCapacity = Capacity;

  ShortString() = default;
  ShortString(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose

  void Assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(text.size() < Capacity ? text.size() : Capacity);
    for (std::size_t i = 0; i < length_; ++i) data_[i] = static_cast<char>(text[i]);
  }
  ShortString& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  // Appends one character; returns false (and changes nothing) when full.
  bool Append(std::uint8_t ch) {
    if (length_ >= Capacity) return false;
    data_[length_++] = static_cast<char>(ch);
    return true;
  }
  void DropLast() {
    if (length_ > 0) --length_;
  }
  void Clear() { length_ = 0; }

  std::string_view View() const { return {data_.data(), length_}; }
  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

  friend bool operator==(const ShortString& a, const ShortString& b) {
    return a.View() == b.View();
  }

 private:
  std::array<char, Capacity == 0 ? 1 : Capacity> data_{};
  std::uint8_t length_ = 0;
};

using String255 = ShortString<255>;

}  // namespace korvane
