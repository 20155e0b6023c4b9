// Writes the shell completions of varnok52 from its command table: varnok52-completions BASH ZSH
// FISH, each a file to write.
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/cli/completions.h"
#include "tools/commands/commands.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: varnok52-completions BASH_FILE ZSH_FILE FISH_FILE\n", stderr);
    return 2;
  }
  try {
    const cli::CommandTable table = cli::FullCommandTable(commands::ToolCommands());
    // All three scripts are made before a file is opened, so an exception while making them leaves
    // existing files as they were.
    const std::string scripts[] = {cli::BashCompletion(table), cli::ZshCompletion(table),
                                   cli::FishCompletion(table)};
    for (int i = 0; i < 3; ++i) {
      std::ofstream file(argv[i + 1], std::ios::binary | std::ios::trunc);
      file << scripts[i];
      // The flush forces buffered bytes out, and the stream's state then also tells of a failed
      // open or write; the destructor would drop such an error silently.
      if (!file.flush()) {
        std::fprintf(stderr, "varnok52-completions: cannot write %s\n", argv[i + 1]);
        return 1;
      }
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "varnok52-completions: %s\n", error.what());
    return 1;
  }
  return 0;
}
