#pragma once

#include "base/descriptor.h"

#include <array>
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

/// A pipe, reading end first, that no child inherits and whose calls never wait. On Linux the ends are made so; macOS
/// has no pipe2(), and a child that another thread starts before they are marked keeps them.
base::IoResult<std::array<base::Descriptor, 2>> private_pipe();

} // namespace platform::spawn
