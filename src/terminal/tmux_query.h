// Asks the tmux the program runs in what its client's terminal takes: runs
// `tmux display-message -p '#{client_termfeatures}'`, its input and error
// output on /dev/null, and waits half a second at most for the answer.
#pragma once

#include <optional>
#include <string>

namespace korvane {

// What tmux printed ("256,RGB,bpaste,..."); nothing when tmux cannot be run,
// fails or does not answer in time. tmux before 3.2 does not know the format
// and prints an empty line.
std::optional<std::string> TmuxClientFeatures();

}  // namespace korvane
