#pragma once

#include <vector>

#include <spawn.h>

/// What starting a process needs that differs between the systems. For this layer's own use.
namespace platform::spawn {

/// The program that opens a folder or a link in the desktop.
extern const char* const opener;

/// The flags that `keep_only` relies on.
extern const short extra_flags;

char** environment();

/// Makes the child start with its standard streams, `kept` and no other descriptor. Returns an error number or 0.
int keep_only(posix_spawn_file_actions_t& actions, const std::vector<int>& kept);

} // namespace platform::spawn
