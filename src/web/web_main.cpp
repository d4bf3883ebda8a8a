// korvane-appgen in a web page: one run on the browser device, in a
// directory of its own in the page's memory; the page then offers the
// application file written there as a download, and shows the exit code.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include "program/run_on_host.h"
#include "web/browser_device.h"

namespace {

// The directory the application file is written in (src/web/page.js reads it).
constexpr const char* kApplicantDirectory = "/applicant";

EM_JS(int, PageSteppedClock, (), { return Module.korvanePage.steppedClock() ? 1 : 0; });
EM_JS(void, PageRunEnded, (int exit_code), { Module.korvanePage.runEnded(exit_code); });

}  // namespace

int main() {
  mkdir(kApplicantDirectory, 0755);
  if (chdir(kApplicantDirectory) != 0) {
    PageRunEnded(3);
    return 3;
  }
  // Kept beyond the run: the page reads the last screen from it.
  static korvane::BrowserDevice device(PageSteppedClock() != 0);
  const int exit_code = korvane::RunOnHost(device);
  PageRunEnded(exit_code);
  return exit_code;
}
