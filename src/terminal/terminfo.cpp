#include "terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace korvane {

namespace {

constexpr int kLegacyMagic = 0432;     // 16-bit numbers
constexpr int kExtendedMagic = 01036;  // 32-bit numbers
constexpr std::size_t kMaxEntryBytes = 1 << 16;

// Little-endian reader that fails softly past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  std::optional<int> Short() {
    if (at_ + 2 > bytes_.size()) return std::nullopt;
    const int value =
        static_cast<std::uint8_t>(bytes_[at_]) | (static_cast<std::uint8_t>(bytes_[at_ + 1]) << 8);
    at_ += 2;
    return value >= 0x8000 ? value - 0x10000 : value;
  }
  bool Skip(std::size_t count) {
    if (at_ + count > bytes_.size()) return false;
    at_ += count;
    return true;
  }
  void AlignEven() {
    if (at_ % 2 != 0) ++at_;
  }
  std::string_view Take(std::size_t count) {
    if (at_ + count > bytes_.size()) return {};
    const std::string_view part = bytes_.substr(at_, count);
    at_ += count;
    return part;
  }
  std::size_t Position() const { return at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The bytes of the entry file at `path`, if it is a regular file. Opened
// without waiting: a FIFO planted at the name would otherwise hold the
// program before it starts.
std::optional<std::string> ReadEntryFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> entry;
  struct stat status {};
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    entry.emplace();
    char buffer[4096];
    while (entry->size() < kMaxEntryBytes) {
      const ssize_t n = read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      entry->append(buffer, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  return entry;
}

// Skips an entry's header and standard part (names, booleans, numbers,
// strings and their table). Returns the size of a number in the entry (2 or
// 4 bytes), or nothing for a file that is no entry.
std::optional<std::size_t> SkipStandardCapabilities(Reader& in) {
  const auto magic = in.Short();
  if (!magic || (*magic != kLegacyMagic && *magic != kExtendedMagic)) return std::nullopt;
  const std::size_t number_size = *magic == kExtendedMagic ? 4 : 2;
  const auto names = in.Short(), booleans = in.Short(), numbers = in.Short(), strings = in.Short(),
             table = in.Short();
  if (!names || !booleans || !numbers || !strings || !table || *names < 0 || *booleans < 0 ||
      *numbers < 0 || *strings < 0 || *table < 0) {
    return std::nullopt;
  }
  if (!in.Skip(static_cast<std::size_t>(*names + *booleans))) return std::nullopt;
  in.AlignEven();
  if (!in.Skip(static_cast<std::size_t>(*numbers) * number_size +
               static_cast<std::size_t>(*strings) * 2 + static_cast<std::size_t>(*table))) {
    return std::nullopt;
  }
  return number_size;
}

// An extended capability: its name, and whether the entry gives it (a
// boolean that is true, a number above 0, a string that is present).
struct ExtendedCapability {
  std::string_view name;
  bool given = false;
};

// The extended capabilities after the standard part: counts, values, then a
// string table holding the string values followed by every extended name, in
// order. Nothing when the part is missing or broken.
std::optional<std::vector<ExtendedCapability>> ReadExtendedCapabilities(Reader& in,
                                                                        std::size_t number_size) {
  in.AlignEven();
  const auto ext_booleans = in.Short(), ext_numbers = in.Short(), ext_strings = in.Short(),
             ext_items = in.Short(), ext_table = in.Short();
  if (!ext_booleans || !ext_numbers || !ext_strings || !ext_items || !ext_table ||
      *ext_booleans < 0 || *ext_numbers < 0 || *ext_strings < 0 || *ext_table < 0) {
    return std::nullopt;
  }
  std::vector<bool> given;
  const std::string_view boolean_values = in.Take(static_cast<std::size_t>(*ext_booleans));
  if (boolean_values.size() != static_cast<std::size_t>(*ext_booleans)) return std::nullopt;
  for (char value : boolean_values) given.push_back(value == 1);
  in.AlignEven();
  for (int i = 0; i < *ext_numbers; ++i) {
    const auto low = in.Short();
    if (!low) return std::nullopt;
    long value = *low;
    if (number_size == 4) {
      const auto high = in.Short();
      if (!high) return std::nullopt;
      value = (static_cast<long>(*high) << 16) | (*low & 0xFFFF);
    }
    given.push_back(value > 0);
  }
  for (int i = 0; i < *ext_strings; ++i) {
    const auto offset = in.Short();
    if (!offset) return std::nullopt;
    given.push_back(*offset >= 0);
  }
  if (!in.Skip(given.size() * 2)) return std::nullopt;
  const std::string_view text = in.Take(static_cast<std::size_t>(*ext_table));
  // The names are the last `given.size()` strings of the table.
  std::vector<std::string_view> strings;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\0', start);
    if (end == std::string_view::npos) break;
    strings.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (strings.size() < given.size()) return std::nullopt;
  const std::size_t first_name = strings.size() - given.size();
  std::vector<ExtendedCapability> capabilities;
  for (std::size_t i = 0; i < given.size(); ++i) {
    capabilities.push_back({strings[first_name + i], given[i]});
  }
  return capabilities;
}

}  // namespace

bool EntryHasTrueColour(std::string_view entry) {
  Reader in(entry);
  const std::optional<std::size_t> number_size = SkipStandardCapabilities(in);
  if (!number_size) return false;
  const auto extended = ReadExtendedCapabilities(in, *number_size);
  if (!extended) return false;
  return std::any_of(extended->begin(), extended->end(), [](const ExtendedCapability& capability) {
    return capability.given && (capability.name == "RGB" || capability.name == "Tc");
  });
}

std::vector<std::string> TerminfoCandidates(std::string_view term, const char* terminfo,
                                            const char* home, const char* terminfo_dirs) {
  std::vector<std::string> directories;
  if (terminfo != nullptr && *terminfo != 0) directories.emplace_back(terminfo);
  if (home != nullptr && *home != 0) directories.push_back(std::string(home) + "/.terminfo");
  if (terminfo_dirs != nullptr) {
    std::string_view rest(terminfo_dirs);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view dir = rest.substr(0, colon);
      directories.emplace_back(dir.empty() ? "/usr/share/terminfo" : dir);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    directories.emplace_back(system);
  }
  std::vector<std::string> candidates;
  // A name that could leave the directory is no terminal's name.
  if (term.empty() || term.find('/') != std::string_view::npos || term == "." || term == "..") {
    return candidates;
  }
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& dir : directories) {
    candidates.push_back(dir + "/" + term[0] + "/" + std::string(term));
    candidates.push_back(dir + "/" + hex + "/" + std::string(term));
  }
  return candidates;
}

bool TerminfoHasTrueColour(const char* term) {
  if (term == nullptr) return false;
  for (const std::string& path : TerminfoCandidates(
           term, std::getenv("TERMINFO"), std::getenv("HOME"), std::getenv("TERMINFO_DIRS"))) {
    const std::optional<std::string> entry = ReadEntryFile(path);
    if (!entry) continue;
    return EntryHasTrueColour(*entry);  // the first entry found is the one in force
  }
  return false;
}

}  // namespace korvane
