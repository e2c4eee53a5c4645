#pragma once

#include "sandbox/sandbox.h"
#include "support/files.h"

namespace support {

namespace detail {

/// Comes before the sandbox, so that it is made before it and removed after it.
struct SandboxState {
    TempDir folder;
};

} // namespace detail

/// The sandbox of a test. Its state is kept in a temporary folder that fails the test when it cannot be removed.
class Sandbox : private detail::SandboxState, public sandbox::Sandbox {
public:
    Sandbox() : sandbox::Sandbox(folder.path()) {}
};

} // namespace support
